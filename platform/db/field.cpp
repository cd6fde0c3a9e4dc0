/*
 * Implements TField reads and writes on the cell of the owning dataset's current row. Reads go
 * through CellOf and treat a missing cell as null. Writes go through SetValue, which needs the
 * dataset open and in edit or insert state, converts to the field kind and notifies the dataset.
 * Blob contents are fetched by the dataset on demand, so the typed accessors stay thin wrappers
 * around Value and SetValue.
 */
#include "platform/db/field.h"

#include <QFile>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"

// --------------------------------------------------------------------- field

void TField::CheckText(const QString &text) const
{
    // A negative index means no control character was found.
    const int at = FirstControlCharacter(text);
    if (at < 0)
        return;
    // A tab or an escape pasted into a name shows as nothing in the lists
    // and cannot be typed again to find the row.
    throw EDatabaseError(QStringLiteral("ข้อความมีอักขระควบคุม (เช่น Tab หรือ Esc) ซึ่งเก็บไม่ได้ "
                                        "กรุณาลบออกแล้วบันทึกใหม่\n\n"
                                        "%1 cannot hold the control character U+%2 (character %3)")
                             .arg(Caption(),
                                  QString::number(text[at].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                             .arg(at + 1)
                             .toStdString());
}

TField::TField(TDataSet *owner, const QString &fieldName, TFieldType type, int size)
    : FieldName(fieldName), DataType(type), Size(size), owner_(owner)
{}

bool TField::IsNull() const
{
    const auto *c = owner_->CellOf(this);
    if (!c)
        return true;
    // A blob is null only when it has no stored id and either was never set here or was set to
    // null.
    if (DataType == ftBlob)
        return c->blobId.isEmpty() && (!c->blobLoaded || c->value.isNull());
    return c->value.isNull();
}

QVariant TField::Value() const
{
    if (DataType == ftBlob)
        return IsNull() ? QVariant() : QVariant(AsBytes());
    const auto *c = owner_->CellOf(this);
    return c ? c->value : QVariant();
}

void TField::SetValue(const QVariant &v)
{
    owner_->CheckActive();
    // Every setter, Clear included, comes through here, so all of them require edit or insert
    // state.
    if (owner_->state_ != dsEdit && owner_->state_ != dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    auto *c = owner_->MutableCellOf(this);
    if (!c)
        throw EDatabaseError("Field '" + FieldName.toStdString() + "' is not bound to a column");
    QVariant value = v;
    if (!value.isNull() && value.isValid()) {
        switch (DataType) {
        case ftInteger: value = QVariant(value.toLongLong()); break;
        // Control characters are refused before the dataset cuts the text to its length.
        case ftString: CheckText(value.toString()); owner_->CutString(this, value); break;
        case ftDateTime: value = value.toDateTime(); break;
        case ftBlob: value = value.toByteArray(); break;
        default: break;
        }
    }
    if (DataType == ftBlob) {
        // Dropping the stored id and marking the cell loaded makes later reads return this value
        // instead of the stored blob.
        c->blobId.clear();
        c->blobLoaded = true;
    }
    c->value = value.isValid() ? value : QVariant();
    owner_->Notify(TDataEvent::FieldChanged, this);
}

void TField::Clear() { SetValue(QVariant()); }

int64_t TField::AsInteger() const { return Value().toLongLong(); }
void TField::SetAsInteger(int64_t v) { SetValue(QVariant(static_cast<qlonglong>(v))); }

QString TField::AsString() const
{
    QVariant v = Value();
    if (v.isNull())
        return QString();
    if (DataType == ftDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (DataType == ftBlob)
        return QStringLiteral("(BLOB)");
    return v.toString();
}

void TField::SetAsString(const QString &v)
{
    if (DataType == ftInteger) {
        bool ok = false;
        // Blank text clears the field, " 42 " gives 42, and "4x" raises EDatabaseError.
        qlonglong x = v.trimmed().toLongLong(&ok);
        if (!v.trimmed().isEmpty() && !ok)
            throw EDatabaseError("'" + v.toStdString() + "' is not a valid integer value");
        SetValue(v.trimmed().isEmpty() ? QVariant() : QVariant(x));
    } else {
        SetValue(v);
    }
}

QDateTime TField::AsDateTime() const { return Value().toDateTime(); }
void TField::SetAsDateTime(const QDateTime &v) { SetValue(v); }

QByteArray TField::AsBytes() const
{
    if (DataType != ftBlob)
        return Value().toByteArray();
    return owner_->BlobBytes(index_);
}

void TField::ReadBlobInto(QByteArray &bytes) const
{
    if (DataType != ftBlob)
        bytes = Value().toByteArray();
    else
        owner_->BlobBytes(index_, bytes);
}

void TField::SetAsBytes(const QByteArray &bytes) { SetValue(QVariant(bytes)); }

int64_t TField::BlobSize() const
{
    // For non-blob fields the size is that of the value's bytes; blob sizes come from the dataset.
    if (DataType != ftBlob)
        return IsNull() ? 0 : AsBytes().size();
    return owner_->BlobSize(index_);
}

void TField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError("Cannot open file " + fileName.toStdString() + ". " + f.errorString().toStdString());
    // Reads the whole file into memory and stores it through SetValue, so the dataset must be in
    // edit or insert state.
    SetAsBytes(f.readAll());
}

void TField::SaveToFile(const QString &fileName) const
{
    QByteArray bytes = AsBytes();
    QFile f(fileName);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EDatabaseError("Cannot create file " + fileName.toStdString() + ". " + f.errorString().toStdString());
}
