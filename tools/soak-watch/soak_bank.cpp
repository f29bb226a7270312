// Writes a bank file for the soak script: slot 1 holds the default patch with the given changes,
// so that the real program plays it after one click on the slot.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "patches/bank_format.h"
#include "morsello-render/param_setting.h"

int main(int argc, char** argv) {
    using namespace morsello;
    if (argc < 2) {
        std::fprintf(stderr, "Usage: soak-bank FILE [NAME=VALUE ...]\n");
        return 2;
    }
    BankRecord bank;
    PatchRecord& patch = bank.patches[0];
    patch.flags = kPatchStored;
    const std::string sound = "nibbet_sine";  // the test tone, as the program names its patches
    patch.name.assign(sound.begin(), sound.end());
    patch.name.push_back('\0');
    for (int i = 0; i < kParamCount; ++i) patch.values[static_cast<std::size_t>(i)] = DefaultValue(static_cast<ParamId>(i));
    for (int i = 2; i < argc; ++i) {
        std::string error;
        const std::optional<ParamSetting> setting = ParseParamSetting(argv[i], error);
        if (!setting) {
            std::fprintf(stderr, "soak-bank: %s\n", error.c_str());
            return 2;
        }
        patch.values[Index(setting->id)] = setting->value;
    }
    bank.patchCount = 1;
    const std::vector<uint8_t> bytes = EncodeBank(bank);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "soak-bank: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
