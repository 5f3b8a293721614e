#include "lnscanhost.h"

#include <algorithm>

namespace {

struct PieceShape {
    char open;   // the address follows the name after this character
    char close;  // and ends before this one, or at the end of the piece
};

// Indexed by Shape.
const PieceShape kPieceShapes[] = {{'\0', '\0'}, {'(', ')'}, {' ', ' '}};

// Indexed by Event.
const CKvHostIdentity::Shape kEventShapes[] = {
    CKvHostIdentity::NO_HOST, CKvHostIdentity::TAG,  CKvHostIdentity::TAG,  CKvHostIdentity::TAG,
    CKvHostIdentity::TRAP,    CKvHostIdentity::TRAP, CKvHostIdentity::TRAP,
};

// A piece cut short (the line reached its longest length) may lack its close.
std::string_view upTo(std::string_view text, char close) { return text.substr(0, text.find(close)); }

}  // namespace

CKvHostIdentity::Shape CKvHostIdentity::shapeOf(CKvTraceEvent::Event event) { return kEventShapes[event]; }

CKvHostIdentity CKvHostIdentity::ofPiece(std::string_view piece, Shape shape) {
    CKvHostIdentity identity;
    if (shape == NO_HOST) {
        return identity;
    }
    identity.namesHost_ = true;
    const PieceShape& form = kPieceShapes[shape];
    const std::size_t open = piece.find(form.open);
    identity.name_ = piece.substr(0, open);
    if (open != std::string_view::npos) {
        std::string_view rest = piece.substr(open + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        identity.address_ = upTo(rest, form.close);
    }
    if (isIpv4Address(identity.address_)) {
        identity.ipv4_ = identity.address_;
    } else if (isIpv4Address(identity.name_)) {
        identity.ipv4_ = identity.name_;
    }
    return identity;
}

// One pass, as it runs for every line: each of the four parts is 1 to 3
// digits, of at most 255, and "0" alone or without a leading zero.
bool CKvHostIdentity::isIpv4Address(std::string_view text) {
    int parts = 1;
    unsigned value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.' && digits > 0 && parts < 4) {
            ++parts;
            digits = 0;
            value = 0;
        } else if (c >= '0' && c <= '9' && digits < 3 && !(digits == 1 && value == 0)) {
            value = value * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            if (value > 255) {
                return false;
            }
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

std::string CKvHostIdentity::display(std::string_view name, std::string_view address) {
    std::string text(name);
    if (!address.empty()) {
        text.append(1, '(').append(address).append(1, ')');
    }
    return text;
}
