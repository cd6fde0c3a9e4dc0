#pragma once
// What a dataset tells those who watch it (data sources, detail datasets,
// grids, data-bound controls), and the list of watchers that a dataset and a
// data source each keep.
#include <functional>
#include <utility>
#include <vector>

class TField;

// Notifications a dataset sends to its data sources and to views (grids).
enum class TDataEvent {
    Opened, // rows fetched, fields bound
    Closed,
    RowsChanged,   // rows added, removed, re-fetched or filtered
    Scrolled,      // another row became current
    StateChanged,  // browse / edit / insert
    FieldChanged,  // a value of the current row changed (field given)
    RecordChanged, // the current row's values were reloaded (cancel, post)
};

class TDataListeners {
public:
    using Listener = std::function<void(TDataEvent, TField *)>;

    // Returns the id that removes the listener again.
    int Add(Listener l)
    {
        list_.emplace_back(next_, std::move(l));
        return next_++;
    }
    void Remove(int id)
    {
        std::erase_if(list_, [id](const auto &entry) { return entry.first == id; });
    }
    // A listener may add or remove listeners while it runs: the call goes to
    // the listeners there were when the event came.
    void Notify(TDataEvent e, TField *f) const
    {
        auto copy = list_;
        for (auto &[id, l] : copy)
            l(e, f);
    }

private:
    std::vector<std::pair<int, Listener>> list_;
    int next_ = 1;
};
