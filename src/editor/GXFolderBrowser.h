#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Whether a file name ends in one of the picture extensions the folder browser steps through.
bool GXIsBrowsablePicture(const QString& FileName);
// Compares names as people read them: runs of digits by their value, letters ignoring case.
int GXCompareNaturally(const QString& A, const QString& B);
// The pictures of a folder in the order a file manager shows them: names compared naturally
// (2 before 10), ignoring case, ties by the exact name.
QStringList GXListFolderPictures(const QString& Folder);

// The pictures of the open file's folder and where the open file is among them: the previous
// and next picture buttons step through them.
class TGXFolderBrowser {
public:
    // Lists the folder of FileName and finds FileName in it.
    void List(const QString& FileName);
    void Clear();

    bool HasPrevious() const { return FIndex > 0 && FIndex < FFiles.size(); }
    bool HasNext() const { return FIndex + 1 < FFiles.size(); }
    // Moves to the picture before or after the current one and names it; empty at either end.
    // The move stands even if that picture then fails to open, so the next step passes it.
    QString StepBack() { return HasPrevious() ? FFiles[--FIndex] : QString(); }
    QString StepForward() { return HasNext() ? FFiles[++FIndex] : QString(); }

    const QStringList& Files() const { return FFiles; }
    // The open file's place in Files(), or -1.
    std::int32_t Index() const { return FIndex; }

private:
    QStringList FFiles;
    std::int32_t FIndex = -1;
};
