// An owned list of NUL-terminated strings in insertion order, addressed by
// index. It carries the fields of a split CSV line, configured column numbers
// and settings values.
#ifndef LNSCANLIST_H
#define LNSCANLIST_H

#include <cstdint>

class CKvStringList {
public:
    // One link of the chain. The chain always ends with an empty element, so
    // a list of n strings has n + 1 elements.
    struct _LIST {
        char* data;
        _LIST* next;
    };

    CKvStringList();
    virtual ~CKvStringList();
    CKvStringList(const CKvStringList&) = delete;
    CKvStringList& operator=(const CKvStringList&) = delete;

    bool add(int number);
    bool add(const char* text);
    bool add(const char* text, int length);
    char* get(int index) const;
    void clear();
    void addSplit(const char* text, char separator);
    int count() const;

private:
    _LIST* _createElement();

    _LIST* _head;
    // The end element, kept so that adding a field does not walk the chain.
    _LIST* _tail;
    std::uint32_t _count;
};

#endif
