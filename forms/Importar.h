#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QPushButton;
class TMDBGrid;
class QWidget;
class RecordSet;
class RecordSetModel;

// The import preview: the staged rows in a grid, in file order, with "&OK"
// to take them and "Cancelar" to drop them; its pop-up menu prints them with
// the listing report.
class TfImportar : public QDialog
{
    Q_OBJECT

public:
    explicit TfImportar(RecordSet &importar, QWidget *parent = nullptr);

    // The listing report on a record set, with a caption; installed by the
    // reports at start. Without it "Relatório..." does nothing.
    using Relatorio = std::function<void(QWidget *janela, RecordSet &rs, const QString &titulo)>;
    static void setRelatorio(Relatorio relatorio);

    TMDBGrid *grade() const { return m_grade; }
    RecordSetModel *modelo() const { return m_modelo; }
    QPushButton *bOK;
    QPushButton *bCancelar;
    QAction *aRelatorio;

private:
    RecordSet &m_rs;
    TMDBGrid *m_grade;
    RecordSetModel *m_modelo;
};

// Shows where a long read is in a window's caption (processing events, so it
// repaints), and puts the caption back on every way out.
class LegendaGuardada
{
public:
    explicit LegendaGuardada(QWidget *janela);
    ~LegendaGuardada();
    LegendaGuardada(const LegendaGuardada &) = delete;
    LegendaGuardada &operator=(const LegendaGuardada &) = delete;

    void mostrar(const QString &texto);
    // The caption the window had.
    void restaurar() { mostrar(m_legenda); }

private:
    QWidget *m_janela;
    QString m_legenda;
};

// The registration window's import once the file is chosen: prepares the
// staging set as a copy of the target's fields, reads the file into it (the
// window's caption shows "Carregando arquivo..." and then each line, and is
// restored afterwards), shows the preview modally and, on OK, appends the rows
// to the target (cached until applied). The staging set is closed at the end;
// a failure is raised and leaves it open until the next import.
// `previa` replaces the preview window (returns true for OK).
// Returns true when the rows were taken.
bool ImportarArquivo(QWidget *janela, RecordSet &importar, RecordSet &destino, const QString &arquivo,
                     const std::function<bool(RecordSet &importar)> &previa = {});
