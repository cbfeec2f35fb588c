#pragma once

#include <QString>

// The user's preferences of reports and windows. The main window reads them
// from the user's settings at start and keeps them as the user switches
// them; report runs and dialogs below it read them here.
struct Preferencias {
    // When true, a dialog's OK leaves the dialog open.
    bool RetornarJanelaAnterior = false;
    // The saved search that was current when the window "Pesquisa" last closed.
    QString NomePesquisa;
    // The font of page reports, the printer set-up before every report, and
    // a thin rule under every other detail line.
    QString FonteNome = QStringLiteral("Arial");
    int FonteTamanho = 9;
    bool ConfigurarImpressao = false;
    bool LinhaSeparadora = false;
};
