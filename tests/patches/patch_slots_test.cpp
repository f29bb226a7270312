// Storing, recalling and clearing patches, showing banks and the captions of the slot buttons.
#include "patches/patch_slots.h"

#include <gtest/gtest.h>

#include "params/slider_logic.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/bank_lifecycle.h"
#include "patch_fixture.h"

namespace morsello {
namespace {

using testing::Name;
using testing::SampleValues;

// Slot numbers here run from 1 to 20 while the patches array starts at 0, so slot 3 of bank 2 is
// bank(2).patches[2] and its button is control 1403. Slot 0 is the Default Patch with button 1400,
// and -1 means that no patch is current. The button of bank b is control 1600 + b. The tests call
// the patch functions and then read the records, the selection and what the fake platform noted
// down.
class PatchSlotsTest : public testing::PatchTest {
protected:
    // The base constructor has already set the platform and an empty temporary patches directory,
    // so the startup read finds no bank files from elsewhere.
    PatchSlotsTest() { ReadStartupBanks(*instrument); }

    // Moves every slider to the values, ChangeTime first so the glides use the given change time.
    void SlideAll(const std::array<int32_t, kParamCount>& values) {
        // ChangeTime is the last of the 28 parameters and lies outside the kPatchParamCount loop
        // below, so it needs its own move.
        Slide(ParamId::ChangeTime, values[kParamCount - 1]);
        for (int k = 0; k < kPatchParamCount; ++k) Slide(static_cast<ParamId>(k), values[k]);
    }
};

// No glide is advanced between the slider moves and the store, so the expected values can only
// come from the targets, not from where the ramps are at that moment.
TEST_F(PatchSlotsTest, StoreCopiesAll28TargetsAndCountsAnEmptySlotOnce) {
    SelectBank(banks(), instrument->platform, 2, true);
    SlideAll(SampleValues(3));
    EXPECT_EQ(StorePatch(*instrument, 2, 3), kTextStoredPatch);
    // A reference, so the checks after the second store read the same record again.
    const PatchRecord& patch = bank(2).patches[2];
    EXPECT_EQ(patch.values, SampleValues(3));
    EXPECT_EQ(patch.flags, kPatchStored | kPatchUnsaved);
    EXPECT_EQ(patch.name, Name("nibbet_sine"));
    EXPECT_EQ(bank(2).patchCount, 1);
    EXPECT_EQ(bank(2).modified, kBankPatchesChanged);
    EXPECT_EQ(platform.controlText[1403], "Patch 3*");
    EXPECT_EQ(banks().patchBank, 2);
    EXPECT_EQ(banks().currentSlot, 3);

    UseLoadedSound("/sounds/voice.wav");
    // A different mark is put in first to show that storing ends in kBankPatchesChanged whatever
    // was there. The slot is already filled, so patchCount has to stay at 1.
    bank(2).modified = kBankRenamed;
    SlideAll(SampleValues(4));
    StorePatch(*instrument, 2, 3);
    EXPECT_EQ(bank(2).patchCount, 1);
    EXPECT_EQ(bank(2).modified, kBankPatchesChanged);
    EXPECT_EQ(patch.values, SampleValues(4));
    // The name follows the source sound: the built-in one gave "nibbet_sine" above, a loaded one
    // gives its path.
    EXPECT_EQ(patch.name, Name("/sounds/voice.wav"));
}

TEST_F(PatchSlotsTest, StoreSetsThePatchBankToTheBankShown) {
    SelectBank(banks(), instrument->platform, 5, true);
    // Slot 20 is the upper end of the range and uses button 1420.
    StorePatch(*instrument, 5, 20);
    EXPECT_EQ(banks().patchBank, 5);
    EXPECT_EQ(banks().currentSlot, 20);
    EXPECT_EQ(platform.controlText[1420], "Patch 20*");
}

TEST_F(PatchSlotsTest, RecallGlidesOverTheCurrentChangeTimeAndMovesTheSlidersAtOnce) {
    const auto stored = SampleValues(5);
    SlideAll(stored);
    StorePatch(*instrument, 0, 4);
    SlideAll(SampleValues(6));
    // This has to follow SlideAll, which moves ChangeTime too. 64 units make one second, so 32
    // give a glide of rate / 2 frames.
    Slide(ParamId::ChangeTime, 32);  // half a second
    instrument->engine.sampleCounter = 5000;
    // Positions noted before the recall are dropped, so those checked below come from the recall
    // alone.
    platform.sliderPosition.clear();

    EXPECT_EQ(RecallPatch(*instrument, 0, 4), kTextRecalledPatch);
    // At a rate of 22050, for instance, the glide ends at 5000 + 11025 = 16025.
    const int32_t end = 5000 + instrument->output.rate / 2;
    for (int k = 0; k < kPatchParamCount; ++k) {
        const auto id = static_cast<ParamId>(k);
        SCOPED_TRACE(ParamName(id));
        const Ramp& ramp = instrument->params.ramps[k];
        EXPECT_EQ(ramp.target, stored[k]);
        EXPECT_EQ(ramp.endSample, end);
        const SliderSpec& row = SliderTable[k];
        // Slider positions run opposite to the values: in a row from 0 to 100, the value 30 sits
        // at position 70.
        EXPECT_EQ(platform.sliderPosition[SliderControlId(id)], row.min + row.max - stored[k]);
    }
    EXPECT_EQ(ChangeTime(instrument->params), 32) << "the stored change time is not recalled";
    // count() looks without inserting, whereas operator[] would create the entry being ruled out.
    EXPECT_FALSE(platform.sliderPosition.count(SliderControlId(ParamId::ChangeTime)));
    EXPECT_EQ(banks().patchBank, 0);
    EXPECT_EQ(banks().currentSlot, 4);

    // The glide lands on the stored values at the tick within its last 100 frames.
    for (int32_t counter = 5000; counter <= end; counter += 100) AdvanceRamps(instrument->params, counter);
    // Equality is exact because the last tick must set the target itself, not merely come near it.
    // With an end of 16025 the last tick is at 16000, 25 frames early, and it must already land.
    for (int k = 0; k < kPatchParamCount; ++k)
        EXPECT_EQ(instrument->params.ramps[k].current, static_cast<float>(stored[k])) << k;
}

TEST_F(PatchSlotsTest, RecallOfAnEmptySlotChangesNeitherParametersNorSelection) {
    SlideAll(SampleValues(7));
    const auto before = instrument->params.ramps;
    EXPECT_EQ(RecallPatch(*instrument, 1, 9), kTextEmptySlot);
    // The end is compared as well as the target, since a glide restarted toward the same value
    // would change only its end.
    for (int k = 0; k < kParamCount; ++k) {
        EXPECT_EQ(instrument->params.ramps[k].target, before[k].target);
        EXPECT_EQ(instrument->params.ramps[k].endSample, before[k].endSample);
    }
    // Nothing is cleared beforehand because slider moves made through Slide leave no noted
    // position; an entry could only come from the recall.
    EXPECT_TRUE(platform.sliderPosition.empty());
    // A bank of -1 and slot 0 are the selection as it stands after startup.
    EXPECT_EQ(banks().patchBank, -1);
    EXPECT_EQ(banks().currentSlot, 0);
}

TEST_F(PatchSlotsTest, TheDefaultPatchRecallsTheDefaultValues) {
    SlideAll(SampleValues(8));
    SelectBank(banks(), instrument->platform, 3, true);
    EXPECT_EQ(RecallPatch(*instrument, kDefaultBank, 0), kTextDefaultPatch);
    for (int k = 0; k < kPatchParamCount; ++k)
        EXPECT_EQ(Target(instrument->params, static_cast<ParamId>(k)), instrument->params.defaultValues[k]) << k;
    // One default is pinned as a number, so the loop above cannot pass merely because the table
    // and the targets went wrong together.
    EXPECT_EQ(Target(instrument->params, ParamId::LoopLength), 4097);
    // The patch bank becomes the bank shown, 3, and not kDefaultBank.
    EXPECT_EQ(banks().patchBank, 3);
    EXPECT_EQ(banks().currentSlot, 0);
}

TEST_F(PatchSlotsTest, TheGestureScratchPatchesAreRecalledFromTheDefaultBank) {
    // The default bank is indexed from 0 with the Default Patch at 0, so recalling 2 reads
    // patches[2]. In the numbered banks slot 2 would be patches[1].
    PatchRecord& scratch = banks().defaultBank.patches[2];
    scratch.values = SampleValues(9);
    scratch.flags = kPatchStored;
    EXPECT_EQ(RecallPatch(*instrument, kDefaultBank, 2), kTextRecalledPatch);
    EXPECT_EQ(Target(instrument->params, ParamId::GrainPitch), SampleValues(9)[Index(ParamId::GrainPitch)]);
    EXPECT_EQ(banks().currentSlot, 2);
}

TEST_F(PatchSlotsTest, SlotCaptionsFollowStoreSaveAndClear) {
    StorePatch(*instrument, 0, 3);
    EXPECT_EQ(platform.controlText[1403], "Patch 3*");
    bank(0).name = "Mine";
    // A successful save clears the unsaved flag, and the next drawing of the captions then drops
    // the star. ASSERT stops here on failure, as the captions below depend on it.
    ASSERT_EQ(WritePatchBank(instrument->platform, instrument->patchesDirectory, bank(0)), kTextSavedBank);
    ShowSlotCaptions(banks(), instrument->platform);
    EXPECT_EQ(platform.controlText[1403], "Patch 3");
    // The check is set by hand first; an absent entry would also read as false and hide a missing
    // uncheck.
    platform.controlCheck[1403] = true;
    EXPECT_EQ(ClearPatch(banks(), instrument->platform), kTextDeletedPatch);
    EXPECT_EQ(platform.controlText[1403], "Slot 3");
    EXPECT_FALSE(platform.controlCheck[1403]);
}

TEST_F(PatchSlotsTest, ShowSlotCaptionsLabelsAllTwentyButtonsWithoutMnemonics) {
    // Flags alone decide the caption: stored and unsaved gives "Patch n*", stored gives "Patch n",
    // neither gives "Slot n".
    bank(0).patches[0].flags = kPatchStored | kPatchUnsaved;
    bank(0).patches[1].flags = kPatchStored;
    ShowSlotCaptions(banks(), instrument->platform);
    EXPECT_EQ(platform.controlText[1401], "Patch 1*");
    EXPECT_EQ(platform.controlText[1402], "Patch 2");
    for (int slot = 3; slot <= kSlotCount; ++slot)
        EXPECT_EQ(platform.controlText[1400 + slot], "Slot " + std::to_string(slot));
}

TEST_F(PatchSlotsTest, ClearEmptiesTheSlotButKeepsNameAndValues) {
    UseLoadedSound("/s.wav");
    SlideAll(SampleValues(10));
    StorePatch(*instrument, 0, 6);
    // ClearPatch takes no slot; it acts on the current one, which the store has just set to 6.
    // Resetting the mark shows that clearing sets it again.
    bank(0).modified = kBankUnchanged;
    ClearPatch(banks(), instrument->platform);
    const PatchRecord& patch = bank(0).patches[5];
    EXPECT_EQ(patch.flags, 0);
    EXPECT_EQ(patch.name, Name("/s.wav"));
    EXPECT_EQ(patch.values, SampleValues(10));
    EXPECT_EQ(bank(0).patchCount, 0);
    EXPECT_EQ(bank(0).modified, kBankPatchesChanged);
    // The selection goes to -1 and not to 0, which would make the Default Patch current.
    EXPECT_EQ(banks().currentSlot, -1);
}

TEST_F(PatchSlotsTest, ClearDoesNothingWithoutACurrentSlotPatchOfTheBankShown) {
    StorePatch(*instrument, 0, 2);
    struct Case {
        const char* what;
        int currentSlot;
        int patchBank;
    };
    // Bank 0 is shown and its slot 2 is filled. In the last case the current patch is slot 2 of
    // bank 4, so a clear that compared only slot numbers would wrongly empty patches[1] of bank 0.
    for (const Case c : {Case{"the Default Patch is current", 0, 0}, Case{"nothing is current", -1, 0},
                         Case{"the current patch is in another bank", 2, 4}}) {
        SCOPED_TRACE(c.what);
        banks().currentSlot = c.currentSlot;
        banks().patchBank = c.patchBank;
        platform.controlText.clear();
        platform.controlCheck.clear();
        // A return of 0 stands for no text, unlike kTextDeletedPatch after a clear.
        EXPECT_EQ(ClearPatch(banks(), instrument->platform), 0);
        EXPECT_EQ(bank(0).patchCount, 1);
        EXPECT_TRUE(IsStored(bank(0).patches[1]));
        EXPECT_TRUE(platform.controlText.empty());
        EXPECT_TRUE(platform.controlCheck.empty());
        EXPECT_EQ(banks().currentSlot, c.currentSlot);
    }
}

TEST_F(PatchSlotsTest, ClearOfAnAlreadyEmptySlotIsNotCountedDown) {
    StorePatch(*instrument, 0, 2);
    ClearPatch(banks(), instrument->platform);
    bank(0).modified = kBankUnchanged;
    banks().currentSlot = 2;  // the emptied slot made current again
    // The text is the same as for a real clear, but patchCount must not fall to -1 and the bank
    // must not be marked as changed.
    EXPECT_EQ(ClearPatch(banks(), instrument->platform), kTextDeletedPatch);
    EXPECT_EQ(bank(0).patchCount, 0);
    EXPECT_EQ(bank(0).modified, kBankUnchanged);
}

TEST_F(PatchSlotsTest, SelectBankChecksTheCurrentPatchButtonByTheRules) {
    struct Case {
        const char* what;
        int currentSlot;
        int patchBank;
        int shown;
        int selected;
        bool updateRadio;
        bool checked;
    };
    // The Default Patch is always checked. Another patch is checked on a move to a different bank
    // if that bank holds it. When the same bank is selected again, it must hold the patch and
    // updateRadio must be true. So slot 5 of bank 4 is checked on going from bank 1 to 4, and slot
    // 5 of bank 1 is unchecked on reselecting 1 without the radio update.
    const Case cases[] = {
        {"Default Patch, another bank", 0, 1, 1, 4, true, true},
        {"Default Patch, no radio update", 0, -1, 1, 1, false, true},
        {"to the current patch's bank", 5, 4, 1, 4, false, true},
        {"away from the current patch's bank", 5, 1, 1, 4, true, false},
        {"same bank, holds the patch, radio update", 5, 1, 1, 1, true, true},
        {"same bank, holds the patch, no radio update", 5, 1, 1, 1, false, false},
        {"same bank, patch elsewhere", 5, 3, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are set directly, so each row starts from its own state and not from the
        // selection made by the row before.
        banks().currentBank = c.shown;
        banks().currentSlot = c.currentSlot;
        banks().patchBank = c.patchBank;
        platform.controlCheck.clear();
        SelectBank(banks(), instrument->platform, c.selected, c.updateRadio);
        // at() throws for a button that was not touched, so the rows with false require a real
        // uncheck.
        EXPECT_EQ(platform.controlCheck.at(1400 + c.currentSlot), c.checked);
        EXPECT_EQ(banks().currentBank, c.selected);
    }
}

TEST_F(PatchSlotsTest, SelectBankWithNoCurrentPatchTouchesNoSlotButton) {
    banks().currentSlot = -1;
    platform.controlCheck.clear();
    // With -1 the sum 1400 + currentSlot would be 1399, which is no slot button. The radio update
    // is off because it would add checks of its own.
    SelectBank(banks(), instrument->platform, 2, false);
    EXPECT_TRUE(platform.controlCheck.empty());
}

TEST_F(PatchSlotsTest, SelectBankMovesTheRadioOnlyWhenAsked) {
    platform.controlCheck.clear();
    // Bank 0 is shown at the start, so neither the old radio 1600 nor the new 1606 may change.
    SelectBank(banks(), instrument->platform, 6, false);
    EXPECT_FALSE(platform.controlCheck.count(1606));
    EXPECT_FALSE(platform.controlCheck.count(1600));

    SelectBank(banks(), instrument->platform, 3, true);
    EXPECT_TRUE(platform.controlCheck.at(1603));
    EXPECT_FALSE(platform.controlCheck.at(1606));

    platform.controlCheck.clear();
    SelectBank(banks(), instrument->platform, 3, true);
    EXPECT_TRUE(platform.controlCheck.at(1603));
    // Reselecting a bank must not also uncheck it as the one being left. The first entry is button
    // 1400, since slot 0 is current.
    EXPECT_EQ(platform.controlCheck.size(), 2u) << "the Default Patch button and the bank's own radio";
}

TEST_F(PatchSlotsTest, SelectBankShowsTheBankNameAndItsSlots) {
    bank(4).name = "Drones";
    bank(4).patches[6].flags = kPatchStored;
    // The same slot is filled and unsaved in another bank; its star would show up if the captions
    // came from the wrong record.
    bank(0).patches[6].flags = kPatchStored | kPatchUnsaved;
    SelectBank(banks(), instrument->platform, 4, false);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "Drones");
    EXPECT_EQ(platform.controlText[1407], "Patch 7");
    // Going on to an untouched bank shows that the caption of the previous bank does not linger.
    SelectBank(banks(), instrument->platform, 1, false);
    EXPECT_EQ(platform.controlText[kBankNameEdit], "");
    EXPECT_EQ(platform.controlText[1407], "Slot 7");
}

}  // namespace
}  // namespace morsello
