// code_records.h: the result lists of code finding, character boxes and point
// checking, and the one rule for handing them out, reading and freeing them.
#pragma once

#include "frame/frame.h"
#include "frame/live_records.h"

#include <cstdint>
#include <vector>

// One code row; the list's handle is its first record.
struct CodeResults {
    int32_t height = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    CodeResults* next = nullptr;
    CodeResults* previous = nullptr;
};

// One character box, inclusive image coordinates.
struct RectList {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    RectList* next = nullptr;
    RectList* previous = nullptr;
};

// One point.
struct PointList {
    int32_t x = 0, y = 0;
    PointList* next = nullptr;
};

namespace mv {

// Links the records into a list (doubly where the record has `previous`),
// registers its head as live and returns it; none for an empty vector.
template <class Record>
Record* publishList(const std::vector<Record>& items) {
    Record* head = nullptr;
    Record* tail = nullptr;
    try {
        for (const Record& item : items) {
            Record* r = new Record(item);
            r->next = nullptr;
            if constexpr (requires { r->previous; }) r->previous = tail;
            (tail != nullptr ? tail->next : head) = r;
            tail = r;
        }
    } catch (...) {
        for (Record* r = head; r != nullptr;) {
            Record* next = r->next;
            delete r;
            r = next;
        }
        throw;
    }
    if (head != nullptr) LiveRecords<Record>::add(head);
    return head;
}

// The index-th record (from 1) of a live list; none when the list is not
// live or the index lies outside it.
template <class Record>
Record* listItem(Record* head, int32_t index) {
    if (!LiveRecords<Record>::contains(head) || index < 1) return nullptr;
    Record* r = head;
    for (int32_t i = 1; r != nullptr && i < index; ++i) r = r->next;
    return r;
}

// Frees a live list and empties the variable; a stale or foreign handle is
// never followed, only the variable is emptied.
template <class Record>
void deleteList(Record** handle) {
    if (handle == nullptr) return;
    Record* r = *handle;
    *handle = nullptr;
    if (!LiveRecords<Record>::remove(r)) return;
    while (r != nullptr) {
        Record* next = r->next;
        delete r;
        r = next;
    }
}

}  // namespace mv
