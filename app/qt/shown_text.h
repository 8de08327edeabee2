// Texts of any length as widgets show them. Laying out a text costs Qt time in proportion to its
// length on every paint, so a cell, a tree item or a caption shows at most kShownCharacters of
// it (the whole text stays where it is kept: the list view, the tree, the panel); tooltips show
// the same part broken into lines of a readable width.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace vx::qt {

// Characters (code points) a widget shows of one text.
inline constexpr qsizetype kShownCharacters = 2000;
// Characters a line of a tooltip holds before it is broken.
inline constexpr qsizetype kTooltipLine = 80;

// The first `limit` characters of UTF-8 `text`, with "…" after them when the text is longer;
// only the part shown is converted.
QString ShownText(std::string_view text, qsizetype limit = kShownCharacters);
// ShownText broken into lines of at most kTooltipLine characters, at the last blank when the
// line has one; the text's own line breaks stay.
QString TooltipText(std::string_view text);
// `text` broken as TooltipText breaks it.
QString BrokenIntoLines(const QString& text, qsizetype width = kTooltipLine);

}  // namespace vx::qt
