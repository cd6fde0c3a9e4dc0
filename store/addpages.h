#pragma once
// Filing page images without the windows: what `borvane-admin add-pages`
// and the tests use to put pages into a cabinet's folder.
#include <QByteArray>
#include <QString>

#include <vector>

class TIBDatabase;

// The folder named `folder` in the cabinet named `cabinet`, both made when
// missing (a new folder gets the defaults a folder made in the main window
// gets, and today's dates). Returns its DOCNO.
int FindOrCreateFolder(TIBDatabase &db, const QString &cabinet, const QString &folder);

// Adds a page (the bytes of a BMP file, as the page viewer stores pages) at
// the end of folder docNo; returns its PAGENO.
int AddPageImage(TIBDatabase &db, int docNo, const QByteArray &bmpBytes);
// Adds several pages at the end of folder docNo in one transaction, in
// order; returns their PAGENOs.
std::vector<int> AddPageImages(TIBDatabase &db, int docNo, const std::vector<QByteArray> &bmpBytes);
