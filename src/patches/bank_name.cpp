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

}  // namespace

std::string BankNameFromText(const std::string& text) {
    std::string name;
    std::copy_if(text.begin(), text.end(), std::back_inserter(name),
                 [](char c) { return kForbiddenInName.find(c) == std::string_view::npos; });
    if (name.size() > kBankNameMax) name.resize(kBankNameMax);
    return name;
}

BankOutcome BankNameLeft(Banks& banks, const PlatformSeam& seam) {
    const std::string text = ControlText(seam, kBankNameEdit).substr(0, kEditTextMax);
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
