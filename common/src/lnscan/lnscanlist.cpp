#include "lnscanlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CKvStringList::CKvStringList() : _head(nullptr), _tail(nullptr), _count(0) {}

CKvStringList::~CKvStringList() { clear(); }

bool CKvStringList::add(int number) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", number);
    return add(text);
}

bool CKvStringList::add(const char* text) {
    if (text == nullptr) {
        return false;
    }
    return add(text, static_cast<int>(std::strlen(text)));
}

bool CKvStringList::add(const char* text, int length) {
    if (text == nullptr || length < 0) {
        return false;
    }
    if (_head == nullptr) {
        _head = _createElement();
        if (_head == nullptr) {
            return false;
        }
        _tail = _head;
    }
    char* copy = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, text, static_cast<size_t>(length));
    _LIST* end = _createElement();
    if (end == nullptr) {
        std::free(copy);
        return false;
    }
    _tail->data = copy;
    _tail->next = end;
    _tail = end;
    ++_count;
    return true;
}

char* CKvStringList::get(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= _count) {
        return nullptr;
    }
    _LIST* element = _head;
    for (int i = 0; i < index; ++i) {
        element = element->next;
    }
    return element->data;
}

void CKvStringList::clear() {
    while (_head != nullptr) {
        _LIST* next = _head->next;
        std::free(_head->data);
        std::free(_head);
        _head = next;
    }
    _tail = nullptr;
    _count = 0;
}

// Empty pieces are kept, so a text with k separators always gives k + 1
// strings and the column numbers of a CSV line stay where they are.
void CKvStringList::addSplit(const char* text, char separator) {
    if (text == nullptr || separator == '\0') {
        return;
    }
    const char* start = text;
    for (const char* found = std::strchr(start, separator); found != nullptr;
         found = std::strchr(start, separator)) {
        add(start, static_cast<int>(found - start));
        start = found + 1;
    }
    add(start);
}

int CKvStringList::count() const { return static_cast<int>(_count); }

CKvStringList::_LIST* CKvStringList::_createElement() {
    return static_cast<_LIST*>(std::calloc(1, sizeof(_LIST)));
}
