#pragma once

#include "dataset/RecordSetModel.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVector>

#include <functional>
#include <memory>

class Field;
class Prompt;
class QStyleOptionViewItem;
class RecordSet;


// The data grid of every list of the program. Over a record set it adds:
// sorting by clicking the column titles (Shift adds keys to a multi-column
// sort; a second click on a key makes it descending), copying one column
// into another or one value into every row ("Alterar Todos"), hiding a
// column, a highlighted current row, and a per-user column layout kept in
// the settings under "Grade/<form name>.<grid name>".
//
// Columns are the model's columns (the record set's visible fields); the
// column numbers taken and returned here are the model's (logical)
// columns, the positions are the display order.
//
// A click on a title acts by the keys held (read through teclado):
//   Ctrl+C (or Ctrl+keypad 3)  copies the column's position to the clipboard
//   Ctrl+V (or Ctrl+F7)        copies the column whose position is in the
//                              clipboard into this one, in every row
//   Ctrl+Alt                   copies the current row's value to every row
//   Esc                        hides the column
//   Alt                        saves the layout
//   Ctrl                       deletes the saved layout
//   none or Shift              sorts
class TMDBGrid : public QTableView
{
    Q_OBJECT

public:
    // Title colours of the sort keys.
    static constexpr QRgb CorAscendente = 0xFF0000FF;  // pure blue
    static constexpr QRgb CorDescendente = 0xFFFF0000; // pure red
    // Background of the current row's other cells.
    static constexpr QRgb CorLinhaAtual = 0xFFADD8E6; // light blue (173, 216, 230)

    // The name of the record set's local index that holds the sort.
    static QString nomeIndice() { return QStringLiteral("INDEX"); }

    explicit TMDBGrid(QWidget *parent = nullptr);
    ~TMDBGrid() override;

    // The grid makes its own model over the record set (nullptr unbinds).
    void setRecordSet(RecordSet *rs);
    RecordSet *recordSet() const;
    RecordSetModel *modelo() const { return m_modelo; }

    // Every message and question goes through the prompt (the program's
    // message boxes when none is set).
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }
    Prompt *prompt() const;

    // The form part of the layout's name; by default the object name of
    // the window the grid is in.
    void setNomeFormulario(const QString &nome) { m_nomeFormulario = nome; }
    // "<form name>.<grid name>".
    QString nomeLayout() const;
    // The settings key of the layout ("Grade/<form name>.<grid name>").
    QString chaveLayout() const;

    // --- Columns ----------------------------------------------------------
    int colunaDoCampo(const QString &nomeCampo) const; // first match in display order; -1
    Field *campoDaColuna(int coluna) const;
    int posicaoColuna(int coluna) const;
    int colunaNaPosicao(int posicao) const; // -1 outside the columns
    // The width in pixels; a hidden column keeps its width.
    int larguraColuna(int coluna) const;
    void setLarguraColuna(int coluna, int largura);
    bool colunaVisivel(int coluna) const;
    void setColunaVisivel(int coluna, bool visivel);
    void moverColuna(int coluna, int posicao);
    // The colour of a column's title: blue an ascending key, red a
    // descending one, the window-text colour not a key.
    QColor corTitulo(int coluna) const;

    // What a click on a column's title does, by the keys held now.
    void cliqueTitulo(int coluna);

    // --- Layout -------------------------------------------------------------
    // "<position>;<field>;<width>;<-1 visible, 0 hidden>;" per column in display order.
    QString layout() const;
    void salvarLayout();
    void apagarLayout();
    // Applies the saved layout, if any. An unreadable value is deleted.
    void carregarLayout();

    // --- Drawing ------------------------------------------------------------
    // The window's own drawing of a cell, run after the grid drew it. It
    // may draw the cell again with other colours through
    // desenharCelulaPadrao (set the option's backgroundBrush and its
    // palette's Text / HighlightedText).
    using DesenhoCelula =
        std::function<void(QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice)>;
    void setDesenhoCelula(DesenhoCelula desenho)
    {
        m_desenho = std::move(desenho);
        viewport()->update();
    }
    // Draws the cell's text as usual, with the colours of `opcao`.
    void desenharCelulaPadrao(QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const;
    // Whether a cell takes the current row's light blue: in the current row,
    // neither the current cell nor selected.
    bool celulaDestacada(const QModelIndex &indice) const;

    // Closes a cell editor without storing what was typed in it.
    void descartarEdicao();
    // Closes a cell editor storing what was typed in it (as Enter would).
    void confirmarEdicao();

signals:
    // A double click on a cell (before any editing it starts).
    void duploClique(const QModelIndex &indice);

    // A title was clicked (after the grid's own handling).
    void tituloClicado(int coluna);

protected:
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class Cabecalho;
    class Delegado;
    friend class Delegado;

    void ordenar(int coluna, bool adicionar);
    void copiarPosicao(int coluna);
    void colarColuna(int coluna);
    void umValorParaTodos(int coluna);
    void alterarTodos(Field &campo, const std::function<QString()> &textoDaLinha);
    bool confirmarAlteracao(const Field &campo, const QString &valor);
    void encerrarEdicao();

    void guardarColunas();
    void restaurarColunas();
    int larguraPadrao(const Field &campo) const;
    void seguirLinhaAtual(int linha);
    void mostrarErro(const QString &mensagem);

    QPointer<RecordSetModel> m_modelo;
    Cabecalho *m_cabecalho = nullptr;
    Delegado *m_delegado = nullptr;
    Prompt *m_prompt = nullptr;
    std::unique_ptr<Prompt> m_caixa; // the default prompt
    QString m_nomeFormulario;
    DesenhoCelula m_desenho;

    // Per field name: the title colour of a sort key, the width of a hidden column.
    QHash<QString, QRgb> m_cores;
    QHash<QString, int> m_larguraOculta;
    // Per field name: the design width the column was given (larguraPadrao).
    QHash<QString, int> m_larguraProjeto;

    // The columns as they were before the model was reset (a new order, new
    // rows, fields shown or hidden), in display order.
    struct EstadoColuna {
        QString campo;
        int largura;
        bool visivel;
    };
    QVector<EstadoColuna> m_guardadas;
    QString m_campoAtual;    // the current cell's field across a reset
    bool m_seguindo = false; // the view is being moved to the model's current row
};
