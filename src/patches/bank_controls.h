// Control ids of the main window's bank panel, and the string-table ids of its status texts.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace morsello {

constexpr int kBankNameEdit = 1104;
constexpr int kLoadButton = 1105;
constexpr int kSaveButton = 1106;
constexpr int kClearPatchButton = 1107;
constexpr int kCloseButton = 1109;
constexpr int kDefaultPatchButton = 1400;  // the slot button of slot k (1 to 20) is 1400 + k
constexpr int kFirstBankRadio = 1600;      // banks A to H are radios 1600 to 1607

// Status texts of the slot and bank operations (string table, LoadString).
constexpr int kTextDefaultPatch = 1400;
constexpr int kTextDeletedPatch = 1401;
constexpr int kTextEmptySlot = 1410;
constexpr int kTextStoredPatch = 1411;
constexpr int kTextRecalledPatch = 1412;
constexpr int kTextViewBank = 1600;
constexpr int kTextLoadedBank = 1601;
constexpr int kTextSavedBank = 1602;
constexpr int kTextClosedBank = 1603;
constexpr int kTextNameTheBank = 1604;
constexpr int kTextNothingToSave = 1605;
constexpr int kTextBankNamePrompt = 1606;  // the bank-name edit's prompt, not a status text
constexpr int kTextValuesLimited = 1607;   // a bank file held values that no slider gives

// A status text: the id of a string-table text (0 for none), and the text as formatted when the
// table's text has figures to fill in (empty: the table's text as it stands).
struct StatusMessage {
    int id = 0;
    std::string text;

    // Not explicit: most outcomes are a table text as it stands, returned by its id.
    StatusMessage(int textId = 0) : id(textId) {}
    StatusMessage(int textId, std::string formatted) : id(textId), text(std::move(formatted)) {}
};

// The outcome of an action of the bank panel: its status text, or nullopt when the action
// stopped and the message pane is left alone.
using BankOutcome = std::optional<StatusMessage>;

inline int SlotButton(int slot) { return kDefaultPatchButton + slot; }
inline int BankRadio(int bank) { return kFirstBankRadio + bank; }

}  // namespace morsello
