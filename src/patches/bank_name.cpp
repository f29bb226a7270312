// Naming a bank from the bank-name edit.
#include "patches/bank_name.h"

#include <algorithm>
#include <string_view>

#include "resources/strings.h"

namespace morsello {

namespace {

// The edit's text is read up to this many characters.
constexpr std::size_t kEditTextMax = 255;

constexpr std::string_view kForbiddenInName = "\"*?\\/<>:";

// A byte that carries on the character begun before it.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes) {
    std::size_t characters = 0;
    std::size_t end = 0;  // just after the last whole character kept
    for (std::size_t at = 1; at <= text.size() && characters < maxCharacters; ++at) {
        if (at < text.size() && IsContinuationByte(text[at])) continue;
        if (at > maxBytes) break;
        ++characters;
        end = at;
    }
    return text.substr(0, end);
}

bool FitsBankName(std::string_view name) {
    return Utf8Prefix(name, kBankNameMax, kBankNameBytesMax).size() == name.size();
}

std::string BankNameFromText(const std::string& text) {
    std::string name;
    std::copy_if(text.begin(), text.end(), std::back_inserter(name),
                 [](char c) { return kForbiddenInName.find(c) == std::string_view::npos; });
    return std::string(Utf8Prefix(name, kBankNameMax, kBankNameBytesMax));
}

BankOutcome BankNameLeft(Banks& banks, const PlatformSeam& seam) {
    const std::string text(Utf8Prefix(ControlText(seam, kBankNameEdit), kEditTextMax, std::string::npos));
    if (text == LoadString(kTextBankNamePrompt)) {
        ReplaceSelectedText(seam, kBankNameEdit, "");
        return std::nullopt;
    }
    BankRecord& bank = banks.banks[banks.currentBank];
    if (text == bank.name) return std::nullopt;
    bank.name = BankNameFromText(text);
    if (bank.name.size() != text.size()) SetControlText(seam, kBankNameEdit, bank.name);
    bank.modified = kBankRenamed;
    return 0;
}

}  // namespace morsello
