// Priority lists: lists kept in the order of a comparison that each derived list supplies.
//
// In: items added at the end or at their sorted place, keys to search for. Out: the items in order,
// the position of a key found by halving (or of the last item that sorts before it), the whole list
// sorted. TPriorityList holds items it does not own (the users keep pointers to their own records);
// TPriorityStringList owns its string records, each with an object pointer it does not own.
//
// The COFF writer and the COFF import derive their indexes from TPriorityList; the IDE's toolbar
// list does too. Each derived list supplies only Compare.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zul {

// The error of an index outside 0 .. Count - 1: "List index out of bounds (<index>)".
class EListError : public std::out_of_range {
public:
    explicit EListError(int index) : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

template <typename Item>
class TPriorityList {
public:
    virtual ~TPriorityList() = default;

    // Negative when key sorts before item, 0 when they are equal, positive when key sorts after it.
    // key is the value searched for or added (the left element during a sort), item a list element.
    virtual int Compare(const Item& key, const Item& item) const = 0;

    int Count() const { return static_cast<int>(items_.size()); }
    const Item& Get(int index) const { return items_.at(checked(index)); }
    Item& Get(int index) { return items_.at(checked(index)); }
    void Insert(int index, Item item) {
        if (index < 0 || index > Count()) throw EListError(index);
        items_.insert(items_.begin() + index, std::move(item));
    }
    void Delete(int index) { items_.erase(items_.begin() + checked(index)); }
    void Clear() { items_.clear(); }

    // Unsorted: appends. Sorted: inserts directly after the position Find reports, so an item equal
    // to others goes after the equal item the search met. Answers the item's index.
    int Add(Item item, bool sorted) {
        int index = Count();
        if (sorted) {
            Find(item, index);
            ++index;
        }
        Insert(index, std::move(item));
        return index;
    }

    // Halving search. Found: true and the index of an equal item. Not found: false and the index of
    // the last item that sorts before the key, -1 when the key sorts before every item.
    bool Find(const Item& key, int& index) const {
        int low = 0;
        int high = Count() - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const int c = Compare(key, items_[middle]);
            if (c == 0) {
                index = middle;
                return true;
            }
            if (c > 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        index = low - 1;
        return false;
    }

    // The quicksort of the class library's lists, so equal items end in the same order as there.
    void Sort() {
        if (Count() > 1) quickSort(0, Count() - 1);
    }

protected:
    std::vector<Item> items_;

private:
    int checked(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return index;
    }

    void quickSort(int left, int right) {
        int i = left;
        do {
            i = left;
            int j = right;
            const Item pivot = items_[(left + right) / 2];
            do {
                while (Compare(items_[i], pivot) < 0) ++i;
                while (Compare(items_[j], pivot) > 0) --j;
                if (i <= j) {
                    if (i != j) std::swap(items_[i], items_[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j) quickSort(left, j);
            left = i;
        } while (i < right);
    }
};

// One item of a TPriorityStringList: the key and an attached object (not owned; null when none).
template <typename Object>
struct TStringRec {
    std::string key;
    Object* object = nullptr;
};

// Keys compare by character codes from the left, case-sensitive; a prefix sorts first.
template <typename Object = void>
class TPriorityStringList : public TPriorityList<TStringRec<Object>> {
    using Base = TPriorityList<TStringRec<Object>>;

public:
    int Compare(const TStringRec<Object>& key, const TStringRec<Object>& item) const override {
        return key.key.compare(item.key);
    }

    int AddString(const std::string& text, bool sorted) { return Base::Add(TStringRec<Object>{text, nullptr}, sorted); }
    bool FindString(const std::string& text, int& index) const {
        return Base::Find(TStringRec<Object>{text, nullptr}, index);
    }
    const std::string& GetString(int index) const { return Base::Get(index).key; }
    Object* GetObject(int index) const { return Base::Get(index).object; }
    void SetObject(int index, Object* object) { Base::Get(index).object = object; }
};

}  // namespace zul
