#pragma once

#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class Prompt;
class TdmA;

namespace db {
class Services;
}

// The database maintenance without its window: what "Banco Dados" runs and
// what `velto-db backup` and `velto-db restore` run. Service work goes to the
// server the program is connected to, with the log-in user (the engine of
// this process for a database opened on this computer); the SQL steps use
// the program's connection.
namespace manutencao {

// The log of an action, line by line, to the window's "Monitor" or to the
// terminal.
class Monitor
{
public:
    using Saida = std::function<void(const QString &linha)>;
    explicit Monitor(Saida saida) : m_saida(std::move(saida)) {}

    void linha(const QString &texto = QString()) { m_saida(texto); }
    // The clock of the start, end and elapsed lines (tests set their own).
    std::function<QDateTime()> relogio = [] { return QDateTime::currentDateTime(); };

private:
    Saida m_saida;
};

// The frame every action writes around its lines: its title, the start time
// + " Início" and an empty line; at the end (also when the action fails) an
// empty line, the start line again, the end time + " Fim" and the elapsed
// time + " Tempo".
class Quadro
{
public:
    Quadro(Monitor &monitor, const QString &titulo);
    ~Quadro();
    Quadro(const Quadro &) = delete;
    Quadro &operator=(const Quadro &) = delete;

private:
    Monitor &m_monitor;
    QDateTime m_inicio;
};

// "dd/MM/yyyy hh:mm:ss.zzz" and the elapsed time as "hh:mm:ss.zzz".
QString Momento(const QDateTime &quando);
QString Duracao(qint64 milissegundos);

// The name of a database without its server, folder and extension
// ("127.0.0.1:C:\Velto\VELTO.FDB" and the alias "VELTO" are both "VELTO").
QString NomeBanco(const QString &bancoDados);
// The proposed backup file: the backup folder, the database's name, the
// date and the time to the second ("VELTO.20240305.140709.fbk"), so that two
// backups of one day never meet. Without a folder, the database's own.
QString ArquivoBackup(const QString &pasta, const QString &bancoDados, const QDateTime &quando);
// The newest backup of the database `bancoDados` in `pasta` (its name
// followed by a date, as ArquivoBackup writes it), else the newest backup
// file of the folder; empty when the folder holds none this computer sees.
QString UltimoBackup(const QString &pasta, const QString &bancoDados);
// The backup folder of the configuration; raises "Não encontrou Pasta Backup
// em configurar" without a configuration row.
QString PastaBackup(TdmA &dm);

// A line of the server's backup, restore or validation log in Portuguese:
// the steps the tools report (writing or restoring tables, columns,
// indexes, data, committing, finishing...) are recognised by their words,
// the tool's prefix ("gbak:") goes; a line not recognised is returned as it
// came.
QString TraduzirLinhaServico(const QString &linha);

// The database and the services of the log-in.
db::ConnectionParams Parametros(TdmA &dm);
QString BancoNoServidor(const db::ConnectionParams &params);
db::Services Servicos(const db::ConnectionParams &params);

// Users attached to the logged-in database, the program's own connection
// included while it is open (`contarPropria`); only this database's
// attachments count.
int UsuariosConectados(TdmA &dm, bool contarPropria = true);
// Raises "Total de usuários conectados ao banco de dados: n\n\nTodos os
// usuários devem sair do Velto" unless nobody is attached.
void VerificarUsuariosConectados(TdmA &dm, bool contarPropria = true);

// Backup of the database `origem` (its path on the server) into the file
// `destino` of this computer: the server streams the backup through its
// service manager and this computer writes it, under another name until it
// is whole, readable by its owner only. The progress window shows the bytes
// received and has "Cancelar". A target that is the database itself or any
// file that starts as a Firebird database is refused (Erro); another
// existing file is replaced only when the user says so (Yes/No through
// `prompt`). False when the user kept the file or cancelled (no file is
// left then, an existing one stays as it was). A failure of the server or
// of the writing raises "Erro Backup" with its text.
bool Backup(const db::ConnectionParams &params, const QString &origem, const QString &destino, unsigned opcoes,
            Prompt &prompt, Monitor &monitor);

struct OpcoesRestauracao {
    unsigned opcoes = 0;  // db::RestoreOption bits
    int pageSize = 0;     // 0: the backup's
    int pageBuffers = 0;  // 0: the server's
    bool validar = false; // validate the database once restored
};

// Restores the backup file `origem` of this computer (the server reads it
// through its service manager) into the database `destino` (its path on the
// server). With replacing, the backup is first
// restored into a trial database beside `destino` ("<destino>.restaurando"):
// a backup that is missing, damaged or incomplete fails there and the
// database being replaced is not touched. Only after the trial worked is
// `destino` replaced (a second restore; the server cannot rename its files
// for us), and the trial is dropped. Cancelling is possible during the trial
// only: once the replacement begins the server has dropped the old database
// and the restore must finish. False when cancelled.
bool Restaurar(const db::ConnectionParams &params, const QString &origem, const QString &destino,
               const OpcoesRestauracao &opcoes, Monitor &monitor);

// A backup is good once it has been restored: restores `arquivo` (a file of
// this computer, as Backup writes it) into a
// temporary database beside `banco`, compares the row count of every user
// table with `banco`, and drops it. Raises with the differences.
void VerificarBackup(const db::ConnectionParams &params, const QString &arquivo, Monitor &monitor);

// The other actions of the window, each inside its frame.
// Validation (and mending) with db::RepairOption bits: the server does it
// only on a database nobody has open, so the program's connection is closed
// meanwhile and other users must be out.
void Reparar(TdmA &dm, unsigned opcoes, Monitor &monitor);
void Propriedades(TdmA &dm, Monitor &monitor);
// The number typed, or the default when it is not a number.
int Numero(const QString &texto, int padrao);
void PageBuffers(TdmA &dm, const QString &texto, Monitor &monitor);
void Sweep(TdmA &dm, const QString &texto, Monitor &monitor);
void Shutdown(TdmA &dm, Monitor &monitor);
void Start(TdmA &dm, Monitor &monitor);
void Close(TdmA &dm, Monitor &monitor);
void Open(TdmA &dm, Monitor &monitor);
void BufferWrite(TdmA &dm, bool forcar, Monitor &monitor);
void AtivarIndice(TdmA &dm, Monitor &monitor);
void AtivarTrigger(TdmA &dm, Monitor &monitor);
// Brings every sequence but SEQ_POSICAO up to the highest ID of its table,
// never down: rows written meanwhile keep their keys. Other users must be
// out; the highest IDs are read in one transaction.
void Generator(TdmA &dm, Monitor &monitor);
// Backup of the logged-in database into a new file of the backup folder
// (no garbage collection) and its restore over the database (through the
// trial database). The program's connection is closed first and reopened at
// the end, also after a failure.
bool Compactar(TdmA &dm, const QString &pasta, Monitor &monitor);

} // namespace manutencao
