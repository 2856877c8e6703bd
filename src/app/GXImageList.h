#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <vector>

// The glyphs of menus and toolbars, by index.
class TGXImageList {
public:
    int Count() const { return static_cast<int>(FIcons.size()); }
    // An empty icon for an index outside the list.
    QIcon Icon(int Index) const;
    // Appends Icon; returns its index.
    int Add(const QIcon& Icon);

    // Loads the glyph resource Name (an SVG, drawn as GXGlyphIcon draws it, or a bitmap whose
    // top-left pixel's colour is transparent) and appends it; a resource named Name +
    // "Disabled" becomes its disabled look. Returns the new index, or -1 when there is no such
    // glyph.
    int AddGlyph(const QString& Name);
    // The names of the common glyphs, in index order.
    static QStringList DefaultGlyphNames();

private:
    std::vector<QIcon> FIcons;
};
