/*
 * Finds the pictures beside an open file and orders them for stepping. A name qualifies by its
 * extension, matched without regard to case against a fixed list. Names are sorted with a natural
 * comparison, with ties broken by exact order. The browser keeps the full paths and the index of
 * the open file.
 */
#include "editor/GXFolderBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QStringList& BrowsableExtensions() {
    static const QStringList extensions{
        QStringLiteral(".GXI"), QStringLiteral(".JPG"),  QStringLiteral(".JPEG"),
        QStringLiteral(".TIF"), QStringLiteral(".TIFF"), QStringLiteral(".PNG"),
        QStringLiteral(".BMP"), QStringLiteral(".RLE"),  QStringLiteral(".DIB")};
    return extensions;
}

} // namespace

bool GXIsBrowsablePicture(const QString& FileName) {
    // The suffix is what follows the last dot, so "a.tar.jpg" gives "jpg", and a name without a
    // dot gives an empty suffix.
    const QString suffix = QFileInfo(FileName).suffix();
    if (suffix.isEmpty())
        return false;
    // "photo.jpeg" becomes ".JPEG", which is in the list. Upper-casing makes ".png" and ".PNG"
    // match alike.
    return BrowsableExtensions().contains(QLatin1Char('.') + suffix.toUpper());
}

int GXCompareNaturally(const QString& A, const QString& B) {
    qsizetype i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        if (A[i].isDigit() && B[j].isDigit()) {
            // Runs of digits compare by value: without leading zeros, the longer is larger.
            qsizetype ei = i, ej = j;
            while (ei < A.size() && A[ei].isDigit())
                ++ei;
            while (ej < B.size() && B[ej].isDigit())
                ++ej;
            qsizetype si = i, sj = j;
            // Leading zeros are skipped, but the last digit is kept, so "000" counts as "0". For
            // example, "007" against "10" leaves lengths 1 and 2, which gives -1.
            while (si + 1 < ei && A[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && B[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            // Runs of equal length compare digit by digit, so "12" against "19" gives -1.
            if (const int order =
                    QStringView(A).sliced(si, ei - si).compare(QStringView(B).sliced(sj, ej - sj));
                order != 0)
                return order < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Non-digit characters compare one at a time without regard to case, so "a" equals "A"
        // here.
        const int order = QString::compare(A.sliced(i, 1), B.sliced(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // When both names are used up the result is 0, so "a01" and "a1" compare equal. Otherwise the
    // name with characters left over is larger: "a" against "a1" gives -1.
    return (A.size() - i > 0) - (B.size() - j > 0);
}

QStringList GXListFolderPictures(const QString& Folder) {
    const QDir dir(Folder);
    QStringList names;
    // Hidden and system files are listed too, so they take part in stepping like any other
    // picture.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (GXIsBrowsablePicture(entry.fileName()))
            names << entry.fileName();
    std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        const int order = GXCompareNaturally(A, B);
        // Natural ties fall back to plain QString order, so "A.jpg" sorts before "a.jpg" and the
        // order is the same on every run.
        return order != 0 ? order < 0 : A < B;
    });
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

void TGXFolderBrowser::List(const QString& FileName) {
    const QFileInfo file(FileName);
    // The folder is listed afresh on each call, so files added or removed since the last call are
    // seen.
    FFiles = GXListFolderPictures(file.absolutePath());
    // Exact names: on this system two names differing in case are two files.
    FIndex = static_cast<std::int32_t>(FFiles.indexOf(file.absoluteFilePath()));
}

void TGXFolderBrowser::Clear() {
    // Index -1 together with no files is the same state a new browser starts in.
    FFiles.clear();
    FIndex = -1;
}
