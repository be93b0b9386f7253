// live_records.h: the set of result records of one type that the library has
// handed out, so that exports can refuse handles it did not make or has freed.
#pragma once

#include <unordered_set>

namespace mv {

// One set per record type. Exports use it on the calling thread only; worker
// jobs and internal routines never touch it. The last handle found is cached,
// as exports usually check the same record several times in a row.
template <class Record>
class LiveRecords {
public:
    static void add(const Record* record) {
        set().insert(record);
    }
    // False when the record was not live; the cache never outlives a removal.
    static bool remove(const Record* record) {
        if (lastHit() == record) lastHit() = nullptr;
        return set().erase(record) != 0;
    }
    static bool contains(const Record* record) {
        if (record == nullptr) return false;
        if (lastHit() == record) return true;
        if (set().count(record) == 0) return false;
        lastHit() = record;
        return true;
    }
    static std::size_t size() { return set().size(); }

private:
    static std::unordered_set<const Record*>& set() {
        static std::unordered_set<const Record*> records;
        return records;
    }
    static const Record*& lastHit() {
        static const Record* hit = nullptr;
        return hit;
    }
};

}  // namespace mv
