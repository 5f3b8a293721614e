#include "lnscanhost.h"

#include <algorithm>
#include <cstring>

namespace {

struct PieceShape {
    char open;   // the address follows the name after this character
    char close;  // and ends before this one, or at the end of the piece
};

const PieceShape kTagShape = {'(', ')'};
const PieceShape kTrapShape = {' ', ' '};

// Indexed by Event; EVENT_NONE names no host.
const PieceShape* const kShapes[] = {
    nullptr, &kTagShape, &kTagShape, &kTagShape, &kTrapShape, &kTrapShape, &kTrapShape,
};

// A piece cut short (the line reached its longest length) may lack its close.
std::string_view upTo(std::string_view text, char close) { return text.substr(0, text.find(close)); }

bool isByte(std::string_view part) {
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) {
        return false;
    }
    unsigned value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 255;
}

}  // namespace

CKvHostIdentity CKvHostIdentity::ofPiece(std::string_view piece, CKvTraceEvent::Event event) {
    CKvHostIdentity identity;
    const PieceShape* shape = kShapes[event];
    if (shape == nullptr) {
        return identity;
    }
    identity.namesHost_ = true;
    const std::size_t open = piece.find(shape->open);
    identity.name_ = piece.substr(0, open);
    if (open != std::string_view::npos) {
        std::string_view rest = piece.substr(open + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        identity.address_ = upTo(rest, shape->close);
    }
    if (isIpv4Address(identity.address_)) {
        identity.ipv4_ = identity.address_;
    } else if (isIpv4Address(identity.name_)) {
        identity.ipv4_ = identity.name_;
    }
    return identity;
}

std::string CKvHostIdentity::pieceOf(const char* text, CKvTraceEvent::Kind kind) {
    std::string piece(text);
    CKvTraceEvent::cutPiece(&piece[0], kind);
    piece.resize(std::strlen(piece.c_str()));
    return piece;
}

bool CKvHostIdentity::isIpv4Address(std::string_view text) {
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos || !isByte(text.substr(0, dot))) {
            return false;
        }
        text.remove_prefix(dot + 1);
    }
    return isByte(text);
}

std::string CKvHostIdentity::display(std::string_view name, std::string_view address) {
    std::string text(name);
    if (!address.empty()) {
        text.append(1, '(').append(address).append(1, ')');
    }
    return text;
}
