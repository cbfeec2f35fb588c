#pragma once

#include "forms/Base.h"

#include <QStyle>

#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace manutencao {
class Monitor;
}

// "Banco Dados": the administrator's maintenance of the database (backup,
// restore, repair, the server's properties and settings, shutdown, the
// program's own connection, indices, triggers, sequences, compaction). Every
// action writes its log into the "Monitor" page; the work itself is in
// data/Manutencao. Modal, opened from the main window.
class TfBancoDados : public TfBase
{
    Q_OBJECT

public:
    explicit TfBancoDados(TdmA &dm, QWidget *parent = nullptr);
    ~TfBancoDados() override;

    // The file dialog of the four file buttons: the window, its caption, the
    // backup folder, the field's current file and the filter; returns the
    // chosen file or "" when cancelled. Tests replace it.
    using EscolherArquivo = std::function<QString(QWidget *janela, const QString &titulo, const QString &pasta,
                                                  const QString &atual, const QString &filtro, bool gravar)>;
    static EscolherArquivo &escolherArquivo();

    QTabWidget *pcBancoDados;
    QWidget *tsBackup;
    QWidget *tsRestaurar;
    QWidget *tsReparar;
    QWidget *tsFerramentas;
    QWidget *tsMonitor;

    QLineEdit *eBackupOrigem;
    QLineEdit *eBackupDestino;
    QPushButton *sbtBackupOrigem;
    QPushButton *sbtBackupDestino;
    QGroupBox *gbBackup;
    QCheckBox *cbBackupConvert;
    QCheckBox *cbBackupNonTransportable;
    QCheckBox *cbBackupOldDescriptions;
    QCheckBox *cbBackupNoGarbageCollect;
    QCheckBox *cbBackupMetadataOnly;
    QCheckBox *cbBackupIgnoreLimbo;
    QCheckBox *cbBackupIgnoreChecksum;
    QCheckBox *cbBackupExpand;
    QCheckBox *cbBackupNoTriggers;
    QCheckBox *cbBackupZip;

    QLineEdit *eRestaurarOrigem;
    QLineEdit *eRestaurarDestino;
    QPushButton *sbtRestaurarOrigem;
    QPushButton *sbtRestaurarDestino;
    QComboBox *cbPageSize;
    QLineEdit *eRestaurarPageBuffers;
    QGroupBox *gbRestaurar;
    QCheckBox *cbRestaurarDeactivateIdx;
    QCheckBox *cbRestaurarNoShadow;
    QCheckBox *cbRestaurarNoValidity;
    QCheckBox *cbRestaurarOneAtATime;
    QCheckBox *cbRestaurarReplace;
    QCheckBox *cbRestaurarUseAllSpace;
    QCheckBox *cbRestaurarValidate;
    QCheckBox *cbRestaurarFixFssData;
    QCheckBox *cbRestaurarFixFssMetadata;
    QCheckBox *cbRestaurarMetadataOnly;

    QGroupBox *gbReparar;
    QCheckBox *cbRepararValidateFull;
    QCheckBox *cbRepararValidatePages;
    QCheckBox *cbRepararMendRecords;
    QCheckBox *cbRepararIgnoreChecksum;
    QCheckBox *cbRepararKillShadows;

    QLineEdit *ePageBuffers;
    QLineEdit *eSweep;
    QPlainTextEdit *mMonitor;

    // The actions (their permission keys come from the table of functions).
    QAction *aAtivarIndice;
    QAction *aAtivarTrigger;
    QAction *aBackup;
    QAction *aBufferWrite;
    QAction *aClose;
    QAction *aCompactar;
    QAction *aForceWrite;
    QAction *aGenerator;
    QAction *aOpen;
    QAction *aPageBuffers;
    QAction *aPropriedades;
    QAction *aReparar;
    QAction *aRestaurar;
    QAction *aShutdown;
    QAction *aStart;
    QAction *aSweep;

    // The backup folder read when shown.
    QString PastaBackup;

    // Fills the fields: the backup folder from the configuration, the
    // logged-in database and the proposed backup file (at `agora`).
    void FormShow(const QDateTime &agora);
    // The clock of the log and of the proposed file names.
    std::function<QDateTime()> relogio;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The constructor's parts, in order.
    void criarBackup();
    void criarRestaurar();
    void criarReparar();
    void criarFerramentas();
    void criarMonitor();
    QWidget *novaPagina(const char *nome, const QString &titulo, QStyle::StandardPixmap imagem);
    void executar(const std::function<void(manutencao::Monitor &)> &acao);
    QAction *novaAcao(const char *nome, const QString &texto, QPushButton *botao,
                      const std::function<void(manutencao::Monitor &)> &trabalho);
    bool confirmar(const QString &titulo, const QString &texto);
    void reabrirConexao();
    void escolher(QLineEdit *campo, bool banco, bool gravar);
    unsigned opcoesBackup() const;
    unsigned opcoesRestaurar() const;
    unsigned opcoesReparar() const;

    bool m_mostrada = false;
};
