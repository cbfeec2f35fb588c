#pragma once

#include <QString>

class QWidget;
class TdmA;

// Applies the logged-in user's program permissions to a window as it is
// shown: every action whose tag has the flag "N" in the user's PERMITE is
// disabled for good (menu, button and shortcut). In a registration window a
// denied insert or delete also hides the navigator's button, and denied
// insert, change or delete make the window's provider refuse them. SYSDBA
// and a user without a PERMISSAO row are not restricted.
void ConfigurarPermissao(TdmA &dm, QWidget &janela);

// Whether PERMITE denies the function with key `tag` (position tag, from 1).
bool PermissaoNegada(const QString &permite, int tag);
