#pragma once

// Qt's own texts (the edit controls' context menus, standard buttons, the print and file dialogs)
// in Simplified Chinese, the language of the program's own texts: Debian's translation of Qt's
// base, from qt6-translations-l10n. Without it they stay in Qt's English.
void loadQtTranslation();
