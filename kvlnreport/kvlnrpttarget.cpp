/*
 * Reads an availability target given as a percent into an integer count of millionths, where 100 %
 * is 1000000, and writes it back as text. It also phrases how one host or a whole fleet did
 * against the target. Each judgement starts from budgetOf, which gives either no budget, meaning
 * the host is not judged, or a budget that is met or missed. tallyOf sorts every host into one of
 * those three counts, and tallyText and anyMissed are built on it.
 */
#include "kvlnrpttarget.h"

#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// Four decimals of a percent make one step exactly one millionth, so every accepted target is an
// exact integer.
constexpr std::size_t kMaxDecimals = 4;
// Three digits admit "100" and reject "1000" before stoll runs, so the multiplication below stays
// small.
constexpr std::size_t kMaxWholeDigits = 3;
constexpr std::int64_t kHundredPercent = 1000000;  // in millionths

// An empty string counts as all digits here, so parseTarget checks for empty parts on its own.
bool allDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

}  // namespace

std::optional<Target> parseTarget(const std::string& text) {
    // Without a ".", substr(0, npos) takes the whole text and the decimals stay empty.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    // Rejects ".5" (no whole part), "99." (a point with no decimals), "1.2.3" (a "." among the
    // decimals) and any sign or exponent.
    if (whole.empty() || whole.size() > kMaxWholeDigits || !allDigits(whole) || !allDigits(decimals) ||
        (point != std::string::npos && decimals.empty()) || decimals.size() > kMaxDecimals) {
        return std::nullopt;
    }
    // Percent to millionths: four decimals of a percent are the millionths.
    std::int64_t millionths = std::stoll(whole) * 10000;
    // The first decimal is worth 1000 millionths: "99.95" gives 990000 + 9000 + 500 = 999500.
    std::int64_t scale = 1000;
    for (const char digit : decimals) {
        millionths += (digit - '0') * scale;
        scale /= 10;
    }
    // Rejects "0" and "0.0000" as well as anything above 100 %, such as "100.5", which gives
    // 1005000.
    if (millionths <= 0 || millionths > kHundredPercent) {
        return std::nullopt;
    }
    return Target{millionths};
}

std::string targetText(const Target& target) {
    std::string text = std::to_string(target.millionths / 10000);
    // Adding 10000 keeps the leading zeros of the four decimals: 999500 gives "9500", trimmed to
    // "95", so the text is "99.95 %"; 1000000 gives "0000", trimmed to nothing, so the text is
    // "100 %".
    std::string decimals = std::to_string(target.millionths % 10000 + 10000).substr(1);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return text + (decimals.empty() ? "" : "." + decimals) + " %";
}

std::string budgetText(const HostFigures& host, const Target& target) {
    const std::optional<Budget> budget = budgetOf(host, target);
    // No budget means the host's status was never observed, and such a host is reported as neither
    // met nor missed.
    if (!budget) {
        return targetText(target) +
               " not judged: the host's status was never observed, so it neither met nor missed it";
    }
    const std::string use =
        "down " + formatDuration(budget->used) + " of " + formatDuration(budget->allowed) + " allowed";
    if (!budget->met()) {
        return targetText(target) + " missed: " + use + ", exceeded by " + formatDuration(budget->exceeded());
    }
    return targetText(target) + " met: " + use + ", " + formatDuration(budget->left()) + " left";
}

std::string budgetBrief(const HostFigures& host, const Target& target) {
    const std::optional<Budget> budget = budgetOf(host, target);
    if (!budget) {
        return "not judged";
    }
    return budget->met() ? "met, " + formatDuration(budget->left()) + " left"
                         : "missed by " + formatDuration(budget->exceeded());
}

TargetTally tallyOf(const std::vector<HostFigures>& hosts, const Target& target) {
    TargetTally tally;
    for (const HostFigures& host : hosts) {
        const std::optional<Budget> budget = budgetOf(host, target);
        // The nested choice picks which one of the three counters this host increments.
        ++(!budget ? tally.unobserved : budget->met() ? tally.met : tally.missed);
    }
    return tally;
}

// With no target this is false without judging any host; otherwise every host of the fleet is
// judged.
bool anyMissed(const Fleet& fleet) { return fleet.target && tallyOf(fleet.hosts, *fleet.target).missed > 0; }

std::string tallyText(const std::vector<HostFigures>& hosts, const Target& target) {
    const TargetTally tally = tallyOf(hosts, target);
    std::string text = targetText(target) + ": " + plural(tally.missed, "host", "hosts") + " missed it, " +
                       std::to_string(tally.met) + " met it";
    if (tally.unobserved > 0) {
        text += ", " + std::to_string(tally.unobserved) + " not judged (status never observed)";
    }
    return text;
}

}  // namespace kvreport
