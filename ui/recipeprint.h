#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// A recipe on paper, for printing and for PDF: its title as a heading, then the detail pane's
// lines (text, its lines ending in LF or CR LF) in the form's Song face at a size made for paper,
// each wrapped to the page's width, running onto further pages.

// The locale's paper (Letter where it measures in inches, A4 elsewhere) with margins of 20 mm.
QPageLayout recipePageLayout();

// Lays the recipe out on device, which has its page layout already. False when nothing could be
// painted on it.
bool printRecipe(QPagedPaintDevice *device, const QString &title, const QString &text);

// The recipe as a PDF document, titled with the recipe's title.
QByteArray recipePdf(const QString &title, const QString &text);
