#pragma once
// The link between a dataset and what shows or follows it.
#include <QString>

#include <functional>
#include <vector>

#include "platform/db/dataset.h"

// Links a dataset to views and detail datasets; OnDataChange fires when the
// current row moves or a value of it changes (field given then), OnStateChange
// when the dataset's state changes.
class TDataSource {
public:
    explicit TDataSource(TDataSet *ds = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    QString Name;
    TDataSet *DataSet() const { return ds_; }
    void SetDataSet(TDataSet *ds);

    std::function<void(TField *)> OnDataChange;
    std::function<void()> OnStateChange;

    // Listeners of this source (detail datasets, data-bound controls).
    int AddListener(TDataSet::Listener l) { return listeners_.Add(std::move(l)); }
    void RemoveListener(int id) { listeners_.Remove(id); }

private:
    friend class TDataSet;
    void Dispatch(TDataEvent e, TField *f);
    TDataSet *ds_ = nullptr;
    std::vector<TDataSet *> details_; // datasets whose master this is
    int dsListener_ = -1;
    TDataListeners listeners_;
};
