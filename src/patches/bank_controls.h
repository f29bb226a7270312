// Control ids of the main window's bank panel that the bank operations write to.
#pragma once

namespace morsello {

constexpr int kBankNameEdit = 1104;
constexpr int kDefaultPatchButton = 1400;  // the slot button of slot k (1 to 20) is 1400 + k
constexpr int kFirstBankRadio = 1600;      // banks A to H are radios 1600 to 1607

inline int SlotButton(int slot) { return kDefaultPatchButton + slot; }
inline int BankRadio(int bank) { return kFirstBankRadio + bank; }

}  // namespace morsello
