// The program's texts, kept as UTF-8, handed to Qt.
#pragma once

#include <QString>

#include <string_view>

namespace morsello {

inline QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace morsello
