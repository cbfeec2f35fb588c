#pragma once

#include "forms/Cadastro.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QVector>

#include <functional>
#include <optional>

class QCheckBox;

namespace ui {
class Progresso;
}
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class RecordSet;
class TDBComboBox;
class TImagemCapa;
class TDBEdit;
class TPainelPesquisa;

// The font colour of a list row by how much of the delivery was sold.
QColor CorVenda(int remessa, int venda);
// Draws a list of editions or of their lines: read-only columns on the
// information colour, the `codigos` columns on the code colour, and, when
// `ligado`, every row's text in the colour of its sales (REMESSA, VENDA).
void PintarVenda(TMDBGrid *grade, bool ligado, const QStringList &codigos);

// The editions window: one issue of a product, its stock counters and values.
class TfEdicao : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfEdicao(TdmA &dm, QWidget *parent = nullptr);

    // The catalogues whose codes the search criteria take, in the order
    // "Colar" tests them.
    enum Catalogo { Fornecedor, Editora, Autor, Assunto, Grupo, Nota, CE };

    // Opens the product window modally and copies the product it left
    // current to the new edition or to the focused product criterion.
    void escolherProduto();
    // Opens a catalogue's window modally and copies the code it left current
    // into the focused "de" or "até" edit.
    void escolher(Catalogo c);
    void colar();

    TPainelPesquisa *painel;
    QAction *aProduto;
    QAction *aFornecedor;
    QAction *aAutor;
    QAction *aAssunto;
    QAction *aNota;
    QAction *aCE;
    QAction *aEditora;
    QAction *aGrupo;
    QAction *aContar;
    QAction *aPesquisa;
    QAction *aPintarVenda;
    QAction *aInserirEdicaoCE;
    QAction *aInserirEdicaoCETodos;
    QAction *aRelatorioExtratoEdicao;
    QAction *aCapa;
    QAction *aDownloadCapa;
    // The statement of the current edition, previewed.
    void aRelatorioExtratoEdicaoExecute();

    // Search criteria.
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
    QLineEdit *eNotaDe;
    QLineEdit *eNotaAte;
    QLineEdit *eCEDe;
    QLineEdit *eCEAte;
    QCheckBox *cbLancamentoDe;
    QCheckBox *cbLancamentoAte;
    QCheckBox *cbRecolhimentoDe;
    QCheckBox *cbRecolhimentoAte;
    QDateEdit *dtpLancamentoDe;
    QDateEdit *dtpLancamentoAte;
    QDateEdit *dtpRecolhimentoDe;
    QDateEdit *dtpRecolhimentoAte;
    QComboBox *cbEstoque;

    // The tab "Capa": the cover picture of the current edition.
    QWidget *tsCapa;
    TImagemCapa *imgCapa;
    // Loads the current edition's picture into the tab with its hint (done
    // when the tab is shown).
    void mostrarCapa();
    // Chooses the current edition's cover file and stores its name in CAPA.
    void aCapaExecute();
    // Downloads the missing covers of the list and reports the misses.
    void aDownloadCapaExecute();
    // The file dialog of aCapa (tests replace it): the folder and the
    // current name in, the chosen path out (empty: cancelled).
    std::function<QString(const QString &pasta, const QString &nome)> escolherArquivoCapa;

    // The statement and parameters of the filter mode.
    QString comandoFiltro() const;
    QVariantMap parametrosFiltro() const;


protected:
    void showEvent(QShowEvent *event) override;
    bool podeFechar() override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, in order.
    void criarPesquisa();
    void criarAcoes();
    void criarFormulario();
    void criarLista();
    void criarCapa();
    void pesquisar();
    void atualizarPesquisar();
    void pintarVenda(bool ligado);

    struct Ligacao {
        RecordSet *catalogo;
        QLineEdit *de;
        QLineEdit *ate;
        std::function<TfCadastro *()> criar;
        const char *campoCodigo; // the edition's code of the picked record, or null
    };
    QVector<Ligacao> m_ligacoes;

    QFormLayout *m_formulario;
    // The running cover download, so that closing the window cancels it;
    // the window closes once the loop has stopped.
    ui::Progresso *m_baixando = nullptr;
    bool m_fecharAoTerminar = false;
    // The tooltip font before the cover tab set its fixed-pitch one.
    std::optional<QFont> m_fonteDica;
    void restaurarFonteDica();
};

// A picture scaled to fit its area, keeping its proportions, and centred.
class TImagemCapa : public QWidget
{
    Q_OBJECT

public:
    explicit TImagemCapa(QWidget *parent = nullptr);
    void setImagem(const QImage &imagem);
    const QImage &imagem() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_imagem;
};
