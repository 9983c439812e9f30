// The windows place their controls at fixed positions, drawn for English texts. A longer
// translation, another font or another screen must not cut a text: a control whose text
// needs more room grows, what lies to its right (or below it) moves along, frames around
// it grow with it, and the window grows to hold them all.
#pragma once

class QWidget;

// Grows the children of window (and the window) until every text fits; run it once the
// texts are set and again after they change. Controls spanning the whole window widen
// with it. Does nothing when everything fits.
void FitToTexts(QWidget* window);

// The width and height a control's text needs (0 for a control without a text of its own
// or one that is hidden): what FitToTexts gives it at least, and what the tests check.
int TextWidthNeeded(const QWidget* widget);
int TextHeightNeeded(const QWidget* widget);
