#pragma once

#include "forms/Cadastro.h"

#include <QHash>
#include <QStringList>

#include <functional>

class QFormLayout;
class TPainelPesquisa;
class TfEtiqueta;

// The registration windows of the parties: customers, sellers and suppliers.
// Beyond the frame they look up the address by postal code and the company by
// its CNPJ, show the road route from the shop, send an e-mail to every
// party of the list and print their address labels.
class TfPessoa : public TfCadastro
{
    Q_OBJECT

public:
    enum class Tipo { Cliente, Vendedor, Fornecedor };

    TfPessoa(TdmA &dm, Tipo tipo, QWidget *parent = nullptr);

    Tipo tipo() const { return m_tipo; }
    // The form's data-aware control of a field ("CEP").
    QWidget *controle(const QString &campo) const { return m_controles.value(campo); }

    void aCEPExecute();
    void aCNPJExecute();
    void aRotaExecute();
    void aEnviarEmailExecute();
    // The label dialog, then on OK one label per row of the list (in the
    // list's order, by code when it has none) with the geometry typed there,
    // shown as a report. A geometry that is not whole numbers or cannot be
    // printed is refused with its reason before anything is printed.
    void aEtiquetaExecute();

    // Sends one e-mail; empty `resultado` on success. The data module's SMTP
    // settings unless replaced.
    std::function<void(const QString &para, const QString &assunto, const QString &corpo, QString &resultado)> enviar;
    // Opens the route page: origin and destination as street, number, city,
    // state, postal code.
    std::function<void(const QStringList &origem, const QStringList &destino)> mostrarRota;
    // Shows the label dialog modally and returns its result (tests answer it).
    std::function<int(TfEtiqueta &)> mostrarEtiqueta;

    TPainelPesquisa *painel;
    QAction *aContar;
    QAction *aPesquisa;
    QAction *aCNPJ;
    QAction *aEnviarEmail;
    QAction *aEtiqueta;
    QAction *aRelatorioExtratoCliente = nullptr;

private:
    QWidget *criarControle(const QString &campo);
    void consultar(const std::function<void()> &trabalho);

    Tipo m_tipo;
    QFormLayout *m_formulario;
    QHash<QString, QWidget *> m_controles;
};

class TfCliente : public TfPessoa
{
    Q_OBJECT
public:
    explicit TfCliente(TdmA &dm, QWidget *parent = nullptr) : TfPessoa(dm, Tipo::Cliente, parent) {}
};

class TfVendedor : public TfPessoa
{
    Q_OBJECT
public:
    explicit TfVendedor(TdmA &dm, QWidget *parent = nullptr) : TfPessoa(dm, Tipo::Vendedor, parent) {}
};

class TfFornecedor : public TfPessoa
{
    Q_OBJECT
public:
    explicit TfFornecedor(TdmA &dm, QWidget *parent = nullptr) : TfPessoa(dm, Tipo::Fornecedor, parent) {}
};
