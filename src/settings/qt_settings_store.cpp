// QSettings behind the settings store: one QSettings object from open to close.
#include "settings/qt_settings_store.h"

#include <QSettings>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>

namespace morsello {

namespace {

QString Key(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// A word as written by us (signed) or by hand (up to 0xFFFFFFFF); anything else is not a word.
std::optional<uint32_t> WordOf(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok, 0);
    if (!ok || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

}  // namespace

SettingsStore MakeQtSettingsStore() {
    auto settings = std::make_shared<std::unique_ptr<QSettings>>();
    SettingsStore store;
    store.open = [settings] {
        *settings = std::make_unique<QSettings>();
        if ((*settings)->status() != QSettings::NoError) {
            settings->reset();
            return false;
        }
        return true;
    };
    store.readWord = [settings](std::string_view name) -> std::optional<uint32_t> {
        return *settings ? WordOf((*settings)->value(Key(name))) : std::nullopt;
    };
    store.writeWord = [settings](std::string_view name, uint32_t word) {
        if (*settings) (*settings)->setValue(Key(name), static_cast<qlonglong>(static_cast<int32_t>(word)));
    };
    store.readText = [settings](std::string_view name) -> std::optional<std::string> {
        if (!*settings) return std::nullopt;
        const QVariant value = (*settings)->value(Key(name));
        if (!value.isValid()) return std::nullopt;
        return value.toString().toStdString();
    };
    store.writeText = [settings](std::string_view name, std::string_view text) {
        if (*settings) (*settings)->setValue(Key(name), Key(text));
    };
    // QSettings writes the file anew beside the old one and renames it over: a failed write
    // leaves the old file whole.
    store.close = [settings] {
        if (*settings) (*settings)->sync();
        settings->reset();
    };
    return store;
}

}  // namespace morsello
