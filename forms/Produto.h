#pragma once

#include "forms/Cadastro.h"

#include <QString>
#include <QVector>

#include <functional>

class QLineEdit;
class TDBEdit;
class TPainelPesquisa;

// The registration window of the products: the frame and the search panel
// with code, supplier's code, name and the five references as criteria; a
// form with the look-up edits of the references; the catalogue pickers
// (F5 supplier, F8 author, F10 subject, Ctrl+E publisher, Ctrl+G group)
// and "Colar" (Ctrl+F2), which copies the entry a catalogue window left
// current into the reference where the focus is.
class TfProduto : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfProduto(TdmA &dm, QWidget *parent = nullptr);

    // The five references in the order "Colar" tests them.
    enum Referencia { Fornecedor, Editora, Autor, Assunto, Grupo };

    // Opens a catalogue's picker window, shows it modally and copies the
    // entry it left current to the place the focus tells (the record or the
    // search criteria).
    void escolher(Referencia r);
    void colar();


    TPainelPesquisa *painel;
    QLineEdit *eCodigoDe;
    QLineEdit *eCodigoAte;
    QLineEdit *eCodigofDe;
    QLineEdit *eCodigofAte;
    QLineEdit *eNome;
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

    TDBEdit *dbeCodigo;
    TDBEdit *dbeCodigof;
    TDBEdit *dbeNome;
    TDBEdit *dbeFornecedorCodigo;
    TDBEdit *dbeFornecedorCodigof;
    TDBEdit *dbeFornecedorNome;
    TDBEdit *dbeEditoraCodigo;
    TDBEdit *dbeEditoraNome;
    TDBEdit *dbeAutorCodigo;
    TDBEdit *dbeAutorNome;
    TDBEdit *dbeAssuntoCodigo;
    TDBEdit *dbeAssuntoNome;
    TDBEdit *dbeGrupoCodigo;
    TDBEdit *dbeGrupoNome;
    TDBEdit *dbeCodigoBarras;
    TDBEdit *dbeISBN;
    TDBEdit *dbePreco;
    TDBEdit *dbeDesconto;
    TDBEdit *dbeMinimo;
    TDBEdit *dbeLocalizacao;
    TDBEdit *dbeObservacao;

    QAction *aContar;
    QAction *aPesquisa;
    QAction *aFornecedor;
    QAction *aAutor;
    QAction *aAssunto;
    QAction *aEditora;
    QAction *aGrupo;

private:
    struct Ligacao {
        QString prefixo; // "EDITORA": <prefixo>_ID, _CODIGO, _NOME
        RecordSet *catalogo;
        QVector<QWidget *> edits; // code, name (and the supplier's CODIGOF) on the form
        QStringList colunas;      // the same fields as list columns
        QLineEdit *de;
        QLineEdit *ate;
        std::function<TfCadastro *()> criar;
    };

    TDBEdit *novoEdit(const char *nome, const QString &campo);
    // The reference whose edit or list column holds the focus; `colar`
    // leaves out the supplier's CODIGOF.
    bool focoNoRegistro(const Ligacao &l, bool colar) const;
    // Copies ID, CODIGO and NOME of the catalogue's current row when the
    // product is being edited and the row has a code.
    bool copiar(const Ligacao &l);

    QVector<Ligacao> m_ligacoes;
};
