// The string-table rows of the patch slots and banks.
#include "patches/patch_texts.h"

#include <array>
#include <utility>

namespace morsello {

namespace {
// Turns a status text id into its wording by a plain scan from the top, so the rows need no order.
// The same ids and wordings also stand in the table of strings.cpp, so a changed text has to be
// changed in both to stay the same.
constexpr std::array<std::pair<int, std::string_view>, 12> kTexts = {{
    {1400, "Restore the default patch (straight playback of sound)"},
    {1401, "Deleted current patch"},
    {1410, "This slot is empty. Shift-click to store current set of scrollbar values"},
    {1411, "Stored current set of scrollbar values for grain generation"},
    {1412, "Restore a patch for grain generation"},
    {1600, "View a different patch bank"},
    {1601, "Loaded a patch bank file into current bank"},
    {1602, "Saved current patch bank as <Bank name>.mbk"},
    {1603, "Closed current patch bank"},
    {1604, "You must name this bank to save as a file"},
    {1605, "Nothing to save in bank"},
    {1606, "Bank Name?"},
}};
}  // namespace

// The view points into a string literal, so it stays valid for the whole run.
std::string_view PatchText(int id) {
    for (const auto& [textId, text] : kTexts)
        if (textId == id) return text;
    return {};
}

}  // namespace morsello
