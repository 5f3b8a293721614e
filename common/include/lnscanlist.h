// An owned list of NUL-terminated strings in insertion order, addressed by
// index. It carries the fields of a split CSV line, configured column numbers
// and settings values.
#ifndef LNSCANLIST_H
#define LNSCANLIST_H

#include <cstddef>
#include <cstdint>

class CKvStringList {
public:
    // One link of the chain. The chain always ends with an element that holds
    // no string of the list, so a list of n strings has at least n + 1 elements.
    struct _LIST {
        char* data;
        _LIST* next;
        std::size_t capacity;  // bytes allocated at data
    };

    CKvStringList();
    virtual ~CKvStringList();
    CKvStringList(const CKvStringList&) = delete;
    CKvStringList& operator=(const CKvStringList&) = delete;

    bool add(int number);
    bool add(const char* text);
    bool add(const char* text, int length);
    char* get(int index) const;
    // Empties the list. Its elements and their buffers are kept for the next
    // strings, since a filter refills one list for every line it reads; the
    // destructor releases them.
    void clear();
    // Adds the pieces between separators; false when a piece could not be
    // added (no memory), so that a caller can tell a short list from a short line.
    bool addSplit(const char* text, char separator);
    int count() const;

private:
    _LIST* _createElement();
    bool _reserve(_LIST* element, std::size_t size);

    _LIST* _head;
    // The element that takes the next string: the end of the list.
    _LIST* _end;
    std::uint32_t _count;
    // The element of the string last asked for, and its index.
    mutable _LIST* _cursor;
    mutable int _cursorIndex;
};

#endif
