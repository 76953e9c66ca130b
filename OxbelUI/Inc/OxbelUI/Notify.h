// Notification sources of the views: a view object casts to one source per
// notification interface; sinks are told in the order they were advised.
#pragma once

#include "OxObj/Object.h"

#include <algorithm>
#include <vector>

namespace OxbelUI {

template <class TSink>
class INotifySource : public virtual OxObj::IObject {
public:
    // The sink is told until Unadvise; it is not owned. A sink advised
    // twice is told once.
    virtual void Advise(TSink* sink, int reserved) = 0;
    virtual void Unadvise(TSink* sink) = 0;
};

// The sinks of one source, for the views' own use.
template <class TSink>
class CSinkList {
public:
    void Add(TSink* sink) {
        if (sink != nullptr && std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
            sinks.push_back(sink);
        }
    }
    void Remove(TSink* sink) { sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end()); }
    // Calls f on each sink; a sink that unadvises itself meanwhile is safe.
    template <class F>
    void Notify(F f) const {
        const std::vector<TSink*> copy = sinks;
        for (TSink* sink : copy) {
            if (std::find(sinks.begin(), sinks.end(), sink) != sinks.end()) {
                f(sink);
            }
        }
    }
    bool IsEmpty() const { return sinks.empty(); }

private:
    std::vector<TSink*> sinks;
};

} // namespace OxbelUI
