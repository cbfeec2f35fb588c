#pragma once

#include <QString>

#include <functional>

class QWidget;
class TdmA;
class TfBase;
class TfCadastro;

// Makes the program's windows by their object names ("fFornecedor"): a
// window whose picker opens another window asks here, so no window knows
// the class of another. The program hands in its factory at start (tests
// hand in their own); without one, pickers that need a window do nothing.
class TFabricaJanelas
{
public:
    virtual ~TFabricaJanelas() = default;
    // A new window (the caller owns it), or null when there is none of
    // that name.
    virtual TfBase *criar(const QString &nome, TdmA &dm, QWidget *pai = nullptr) = 0;
};

// The factory in use (null: none) and the one to use from now on.
TFabricaJanelas *fabricaJanelas();
void instalarFabricaJanelas(TFabricaJanelas *fabrica);

// A registration window of that name (a picker), or null.
TfCadastro *criarCadastro(const QString &nome, TdmA &dm, QWidget *pai = nullptr);

// A factory made of a function (tests); while it lives it is the one in
// use, and the previous one comes back when it goes.
class TFabricaJanelasLocal : public TFabricaJanelas
{
public:
    using Criar = std::function<TfBase *(const QString &nome, TdmA &dm, QWidget *pai)>;
    explicit TFabricaJanelasLocal(Criar criar);
    ~TFabricaJanelasLocal() override;
    TFabricaJanelasLocal(const TFabricaJanelasLocal &) = delete;
    TFabricaJanelasLocal &operator=(const TFabricaJanelasLocal &) = delete;

    TfBase *criar(const QString &nome, TdmA &dm, QWidget *pai = nullptr) override;

private:
    Criar m_criar;
    TFabricaJanelas *m_anterior;
};
