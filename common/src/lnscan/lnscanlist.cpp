#include "lnscanlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CKvStringList::CKvStringList() : _head(nullptr), _end(nullptr), _count(0), _cursor(nullptr), _cursorIndex(0) {}

CKvStringList::~CKvStringList() {
    while (_head != nullptr) {
        _LIST* next = _head->next;
        std::free(_head->data);
        std::free(_head);
        _head = next;
    }
}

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

// The string goes into the end element, and an element is chained behind it
// when there is none yet; on any allocation failure the list stays as it was.
bool CKvStringList::add(const char* text, int length) {
    if (text == nullptr || length < 0) {
        return false;
    }
    if (_head == nullptr) {
        _head = _createElement();
        if (_head == nullptr) {
            return false;
        }
        _end = _head;
    }
    const std::size_t size = static_cast<std::size_t>(length) + 1;
    if (!_reserve(_end, size)) {
        return false;
    }
    if (_end->next == nullptr) {
        _end->next = _createElement();
        if (_end->next == nullptr) {
            return false;
        }
    }
    std::memcpy(_end->data, text, size - 1);
    _end->data[size - 1] = '\0';
    _end = _end->next;
    ++_count;
    return true;
}

// The walk starts from the element last asked for when it lies before the
// one asked for now, so that asking for every string in order walks the
// chain once instead of once per string.
char* CKvStringList::get(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= _count) {
        return nullptr;
    }
    if (_cursor == nullptr || index < _cursorIndex) {
        _cursor = _head;
        _cursorIndex = 0;
    }
    for (; _cursorIndex < index; ++_cursorIndex) {
        _cursor = _cursor->next;
    }
    return _cursor->data;
}

void CKvStringList::clear() {
    _end = _head;
    _count = 0;
    _cursor = nullptr;
    _cursorIndex = 0;
}

// Empty pieces are kept, so a text with k separators always gives k + 1
// strings and the column numbers of a CSV line stay where they are.
bool CKvStringList::addSplit(const char* text, char separator) {
    if (text == nullptr || separator == '\0') {
        return true;
    }
    bool complete = true;
    const char* start = text;
    for (const char* found = std::strchr(start, separator); found != nullptr; found = std::strchr(start, separator)) {
        complete = add(start, static_cast<int>(found - start)) && complete;
        start = found + 1;
    }
    return add(start) && complete;
}

int CKvStringList::count() const { return static_cast<int>(_count); }

CKvStringList::_LIST* CKvStringList::_createElement() { return static_cast<_LIST*>(std::calloc(1, sizeof(_LIST))); }

bool CKvStringList::_reserve(_LIST* element, std::size_t size) {
    if (element->capacity >= size) {
        return true;
    }
    char* data = static_cast<char*>(std::malloc(size));
    if (data == nullptr) {
        return false;
    }
    std::free(element->data);
    element->data = data;
    element->capacity = size;
    return true;
}
