"""The reference model's patch banks: the eight start-up bank files and the clicks on the Default Patch,
slot and bank buttons that program changes make (large layout, Shift never held)."""

import os
import struct

from grain_reference import CHANGE_TIME, SLIDER_TABLE, BadInput, Glide

BANK_LETTERS = 'ABCDEFGH'
SLOTS = 20
RECALLED_PARAMS = 27      # the stored change time is not recalled
DEFAULT_PATCH_BUTTON = 1400
FIRST_BANK_BUTTON = 1600


def LimitToReach(index, value):
    """A stored value no slider gives (below min - 3 or above max + 1) is read as the nearer of those."""
    _, lo, hi, _, _ = SLIDER_TABLE[index]
    return max(lo - 3, min(hi + 1, value))


def ReadPatchBank(path):
    """Returns the stored patches' values in slot order; None when the file does not exist."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except FileNotFoundError:
        return None
    if len(data) < 12 or data[:4] != b'Mbnk':
        raise BadInput(f"{path} is not a valid Morsello patch bank file")
    count = struct.unpack_from('<I', data, 8)[0]
    if count == 0 or count > SLOTS:
        raise BadInput(f"{path} holds {count} patches")
    pos = 12
    patches = []
    for _ in range(count):
        if pos + 8 > len(data):
            raise BadInput(f"{path} is cut short")
        nameLength = struct.unpack_from('<I', data, pos + 4)[0]
        pos += 8 + nameLength
        if pos + 112 > len(data):
            raise BadInput(f"{path} is cut short")
        values = struct.unpack_from('<28i', data, pos)
        patches.append([LimitToReach(k, v) for k, v in enumerate(values)])
        pos += 112
    return patches


class Banks:
    def __init__(self, defaultValues):
        self.defaultValues = defaultValues
        self.slots = [[None] * SLOTS for _ in BANK_LETTERS]
        self.currentBank = 0


def ReadStartupBanks(banks, directory):
    for b, letter in enumerate(BANK_LETTERS):
        patches = ReadPatchBank(os.path.join(directory, f'{letter}.mbk'))
        for slot, values in enumerate(patches or []):
            banks.slots[b][slot] = values


def RecallValues(store, values, rate, sampleCounter):
    """Glides parameters 0..26 to a patch's values over the current change time."""
    time64 = float(store.ramps[CHANGE_TIME].target)
    for k in range(RECALLED_PARAMS):
        Glide(store, k, values[k], time64, rate, sampleCounter)


def ReadPatchSlot(text):
    """BANKFILE:SLOT -> the values stored in that slot (slot 1..20) of that bank file."""
    path, sep, slot = text.rpartition(':')
    if not sep or not slot.isdigit() or not 1 <= int(slot) <= SLOTS:
        raise BadInput(f"--patch needs BANKFILE:SLOT with a slot 1..{SLOTS}: {text}")
    patches = ReadPatchBank(path)
    if patches is None:
        raise BadInput(f"--patch: no such file {path}")
    if int(slot) > len(patches):
        raise BadInput(f"--patch: slot {slot} of {path} is empty")
    return patches[int(slot) - 1]


def ClickButton(banks, controlId, store, rate, sampleCounter):
    """A click on the Default Patch (1400), a slot (1401..1420) or a bank button (1600..1607)."""
    if controlId >= FIRST_BANK_BUTTON:
        banks.currentBank = controlId - FIRST_BANK_BUTTON
        return
    if controlId == DEFAULT_PATCH_BUTTON:
        values = banks.defaultValues
    else:
        values = banks.slots[banks.currentBank][controlId - DEFAULT_PATCH_BUTTON - 1]
    if values is None:
        return   # an empty slot recalls nothing
    RecallValues(store, values, rate, sampleCounter)
