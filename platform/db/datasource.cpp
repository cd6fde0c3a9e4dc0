/*
 * Ties a data source to one dataset. The source joins the dataset's sources_ list and listens to
 * its events. Dispatch hands each event to the source's own listeners first, then maps it to
 * OnDataChange or OnStateChange.
 */
#include "platform/db/datasource.h"

// ---------------------------------------------------------------- datasource

TDataSource::TDataSource(TDataSet *ds) { SetDataSet(ds); }

TDataSource::~TDataSource()
{
    // A copy is walked, so the loop is not disturbed if SetMasterSource changes details_ while it
    // runs.
    for (TDataSet *d : std::vector<TDataSet *>(details_))
        d->SetMasterSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *ds)
{
    if (ds_) {
        if (dsListener_ >= 0)
            ds_->RemoveListener(dsListener_);
        std::erase(ds_->sources_, this);
    }
    ds_ = ds;
    dsListener_ = -1;
    if (ds_) {
        ds_->sources_.push_back(this);
        // The lambda captures this. SetDataSet(nullptr) in the destructor removes it, so the
        // dataset never calls into a destroyed source.
        dsListener_ = ds_->AddListener([this](TDataEvent e, TField *f) { Dispatch(e, f); });
    }
}

void TDataSource::Dispatch(TDataEvent e, TField *f)
{
    listeners_.Notify(e, f);
    switch (e) {
    case TDataEvent::StateChanged:
        if (OnStateChange)
            OnStateChange();
        break;
    case TDataEvent::FieldChanged:
        if (OnDataChange)
            OnDataChange(f);
        break;
    case TDataEvent::Opened:
    case TDataEvent::Scrolled:
    case TDataEvent::RecordChanged:
        if (OnDataChange)
            OnDataChange(nullptr);
        break;
    case TDataEvent::Closed:
        if (OnStateChange)
            OnStateChange();
        break;
    case TDataEvent::RowsChanged: break;
    }
}
