#pragma once
// A column of a dataset, read and written on the dataset's current row.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

enum TFieldType { ftUnknown, ftInteger, ftString, ftDateTime, ftBlob };

class TDataSet;

// One column of a dataset. Persistent fields are declared before the dataset
// opens (name, kind, size, label, width); otherwise the fields come from the
// statement's columns. Values are read and written on the current row.
class TField {
public:
    TField(TDataSet *owner, const QString &fieldName, TFieldType type, int size = 0);

    QString Name;      // component name ("DocumentTableDESCRIPT")
    QString FieldName; // column name ("DESCRIPT")
    TFieldType DataType;
    int Size; // characters, for strings
    bool Required = false;
    bool Visible = true;
    QString DisplayLabel; // empty: the field name
    int DisplayWidth = 0; // characters; 0: from the size

    TDataSet *DataSet() const { return owner_; }
    int Index() const { return index_; }
    QString Caption() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }

    bool IsNull() const;
    QVariant Value() const; // blob: QByteArray (read on demand)
    void SetValue(const QVariant &v);
    void Clear();

    int64_t AsInteger() const;
    void SetAsInteger(int64_t v);
    QString AsString() const;           // display text; dates as dd/MM/yyyy
    // Cut to Size characters at a character cluster's end; a text holding a
    // control character is refused (EDatabaseError).
    void SetAsString(const QString &v);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &v);

    // Blob fields.
    QByteArray AsBytes() const;
    // The bytes into `bytes`, reusing its memory when it is large enough and
    // not shared, so a caller reading many large blobs one after the other
    // (the viewer walking 26 MB pages) touches no fresh memory for each.
    void ReadBlobInto(QByteArray &bytes) const;
    void SetAsBytes(const QByteArray &bytes);
    int64_t BlobSize() const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

private:
    friend class TDataSet;
    void CheckText(const QString &text) const;
    TDataSet *owner_;
    int index_ = -1;
};
