#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

#include <QStringList>
#include <QVector>

#include <functional>

class QLineEdit;
class TDBComboBox;
class TDBEdit;

// The delivery window: one line per edition received, each saved with its
// note, product and edition as soon as it is posted. Built for the scanner:
// a bar code read into "Leitor" (the scanner ends it with Enter) begins a
// line with the product found; the copies and Enter save it and the window
// waits for the next code. The pickers (F5 … F11, Ctrl+E, Ctrl+G) open the
// catalogue windows; "Colar" copies from the rows other windows left
// current. Closing may close the notes of the lines shown.
class TfNotaItem : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfNotaItem(TdmA &dm, QWidget *parent = nullptr);

    // The catalogues the pickers open, in the order of their keys.
    enum Catalogo { Fornecedor, Produto, Edicao, Autor, Assunto, Nota, Editora, Grupo };

    // Opens a catalogue's window modally and copies the row it left current
    // into the line being inserted or into the focused search edit.
    void escolher(Catalogo c);
    void colar();
    // What the scanner read: a new line with this bar code.
    void lerCodigo(const QString &codigo);

    // The supplier window lives elsewhere; set where the windows are built.
    static std::function<TfCadastro *(TdmA &)> &fabricaFornecedor();

    TPainelPesquisa *painel;
    QAction *aFornecedor;
    QAction *aProduto;
    QAction *aEdicao;
    QAction *aAutor;
    QAction *aPesquisa;
    QAction *aAssunto;
    QAction *aNota;
    QAction *aEditora;
    QAction *aGrupo;
    QAction *aContar;

    QLineEdit *eLeitor;

    QLineEdit *eNotaCodigoDe;
    QLineEdit *eNotaCodigoAte;
    QLineEdit *eNotaCodigofDe;
    QLineEdit *eNotaCodigofAte;
    QLineEdit *eProdutoCodigoDe;
    QLineEdit *eProdutoCodigoAte;
    QLineEdit *eProdutoCodigofDe;
    QLineEdit *eProdutoCodigofAte;
    QLineEdit *eProdutoNome;
    QLineEdit *eEdicaoCodigoDe;
    QLineEdit *eEdicaoCodigoAte;
    QLineEdit *eEdicaoCodigofDe;
    QLineEdit *eEdicaoCodigofAte;
    QLineEdit *eEdicaoTituloCapa;
    QLineEdit *eFornecedorDe;
    QLineEdit *eFornecedorAte;
    QLineEdit *eEditoraDe;
    QLineEdit *eEditoraAte;
    QLineEdit *eAutorDe;
    QLineEdit *eAutorAte;
    QLineEdit *eAssuntoDe;
    QLineEdit *eAssuntoAte;
    QLineEdit *eGrupoDe;
    QLineEdit *eGrupoAte;
    TPainelPesquisa::Datas notaEmissao;
    TPainelPesquisa::Datas lancamento;
    TPainelPesquisa::Datas recolhimento;

    TDBComboBox *dbcbTipoRecolhimento;

protected:
    void showEvent(QShowEvent *event) override;
    bool podeFechar() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool gravarLinhaDoLeitor();


    QVector<Seletor> m_seletores;
    bool m_linhaDoLeitor = false; // the line being inserted was begun by the scanner
};
