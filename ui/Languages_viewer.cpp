/*
 * Holds the texts of the password prompt, the password change dialog and the file options dialog
 * as constant rows: a key, then Portuguese, English, Spanish and French. A row count beside each
 * table lets a reader walk it, since the header gives the arrays no bound. The three tables share
 * key names but not meanings: Label1 is the protected-file notice in the first, the old password
 * in the second and the supervisor's name in the third, so a key must be looked up in its own
 * dialog's table.
 */
#include "ui/Languages_viewer.h"

#include <iterator>

// The \x92 in the French texts is the Windows-1252 apostrophe, so these strings have to be decoded
// with that code page. Literals break off after an escape when a hex digit follows, as in
// "contrase\xF1" "a", where the a would otherwise join the escape.
const LanguageTable GetSenhaTable[] = {
    {{"FRM_CAPTION", "C\xF3" "digo de Acesso", "Access Code",
      "C\xF3" "digo de Acceso", "Code d\x92" "acc\xE8s"}},
    {{"Label1", "Arquivo protegido por senha", "This file is protected by password",
      "Archivo protegido por una contrase\xF1" "a", "Fichier prot\xE9g\xE9 par mot de passe"}},
    {{"CodLab", "Digite a senha de acesso:", "Type the access password:",
      "Digite la contrase\xF1" "a de acceso:", "Saisissez le mot de passe d\x92" "acc\xE8s :"}},
    {{"Button1", "OK", "OK",
      "Aceptar", "OK"}},
    {{"Button2", "Cancelar", "Cancel",
      "Cancelar", "Annuler"}},
    {{"llSenha", "Esqueci minha senha", "Forgot my password",
      "Olvid\xE9 mi contrase\xF1" "a", "Mot de passe oubli\xE9"}},
    {{"ENVIO_SENHA_EMAIL", "Uma senha provis\xF3ria ser\xE1 enviada ao email do supervisor. Deseja enviar agora?", "A temporary password will be sent to the supervisor's e-mail. Do you want to send it now?",
      "Una contrase\xF1" "a provisoria ser\xE1 enviada al Email del supervisor. \xBF" "Desea enviar ahora?", "Un mot de passe provisoire sera envoy\xE9 \xE0 l'e-mail du superviseur. Voulez-vous l'envoyer maintenant ?"}},
};
// Taken from the array itself, so an added or removed row needs no change here; 7 at present.
const std::int32_t GetSenhaTableRows = static_cast<std::int32_t>(std::size(GetSenhaTable));

// One word may need more than one split: in "pr\xE9" "c\xE9" "dent" both the c and the d are hex
// digits, so each escape has to end its literal. The MSG_ rows are whole messages, and TIT_AVISO
// is a short title.
const LanguageTable EditarSenhaTable[] = {
    {{"FRM_CAPTION", "Cadastrar C\xF3" "digo de Acesso", "Register Access Code",
      "Registrar C\xF3" "digo de Acceso", "Enregistrer le code d\x92" "acc\xE8s dans le syst\xE8me"}},
    {{"Label1", "Senha antiga:", "Old password:",
      "Contrase\xF1" "a antigua:", "Mot de passe pr\xE9" "c\xE9" "dent :"}},
    {{"Label2", "Nova senha:", "New password:",
      "Nueva contrase\xF1" "a:", "Nouveau mot de passe:"}},
    {{"Label3", "Digite novamente:", "Type it again:",
      "Digite nuevamente:", "Saisissez une nouvelle fois :"}},
    {{"Button1", "OK", "OK",
      "Aceptar", "OK"}},
    {{"Button2", "Cancelar", "Cancel",
      "Cancelar", "Annuler"}},
    {{"MSG_CODIGO_INV", "Senha antiga inv\xE1lida!", "Old password is invalid!",
      "\xA1" "Contrase\xF1" "a antigua inv\xE1lida!", "Mot de passe pr\xE9" "c\xE9" "dent invalide !"}},
    {{"MSG_NOVA_SENHA_INVALIDA", "Nova senha inv\xE1lida!", "New password is invalid!",
      "\xA1Nueva contrase\xF1" "a inv\xE1lida!", "Nouveau mot de passe invalide!"}},
    {{"MSG_CODIGO_DIFERENTES", "Nova senha n\xE3o confere com o campo de confirma\xE7\xE3o.", "New password doesn't match the confirmation field.",
      "Nueva contrase\xF1" "a no coincide con el campo de confirmaci\xF3n.", "Nouveau mot de passe n\x92" "est pas conforme au champ de confirmation."}},
    {{"TIT_AVISO", "Aviso", "Warning",
      "Aviso", "Avertissement"}},
};
// Comes to 10 rows.
const std::int32_t EditarSenhaTableRows = static_cast<std::int32_t>(std::size(EditarSenhaTable));

// The password has three separate action texts, to register, modify and delete it. Label3 has the
// same Portuguese text as Label1 of GetSenhaTable but another English one, so the two rows are not
// interchangeable.
const LanguageTable ConfiguracaoTable[] = {
    {{"FRM_CAPTION", "Configura\xE7\xF5" "es do arquivo", "File Configuration",
      "Configuraciones del archivo", "Configurations du fichier"}},
    {{"btnOK", "OK", "OK",
      "Aceptar", "OK"}},
    {{"btnCancelar", "Cancelar", "Cancel",
      "Cancelar", "Annuler"}},
    {{"Label1", "Nome do Supervisor", "Supervisor's name",
      "Nombre del Supervisor", "Nom du Superviseur"}},
    {{"Label2", "Email do Supervisor", "Supervisor's e-mail",
      "Correo electr\xF3nico del Supervisor", "E-mail du Superviseur"}},
    {{"Label3", "Arquivo protegido por senha", "Password-protected file",
      "Archivo protegido por contrase\xF1" "a", "Fichier prot\xE9g\xE9 par mot de passe"}},
    {{"btnCadastrar", "Cadastrar", "Register",
      "Registrar", "Enregistrer"}},
    {{"btnAlterar", "Alterar", "Modify",
      "Alterar", "Changer"}},
    {{"btnRemover", "Remover", "Delete",
      "Remover", "Supprimer"}},
    {{"ckSenhaSair", "Solicitar senha para desconectar/fechar", "Request password to disconnect / close",
      "Solicitar contrase\xF1" "a para desconectar/cerrar", "Mot de passe pour d\xE9" "connecter/fermer"}},
    {{"ckAguardarGPRS", "Aguardar conex\xF5" "es do QVGPRS", "Wait for QVGPRS connections",
      "Aguardar conexiones del QVGPRS", "Attendre les connections de QVGPRS"}},
    {{"Label4", "Porta de conex\xF5" "es", "Connection port",
      "Puerta de conexiones", "Portail de connections"}},
    {{"MSG_SENHA_DB_INVALIDA", "Senha do banco de dados inv\xE1lida!", "Database password is invalid!",
      "\xA1" "Contrase\xF1" "a del banco de datos inv\xE1lida!", "Mot de passe de banque de donn\xE9" "es invalide !"}},
};
// Comes to 13 rows; the cast narrows std::size's unsigned result to the 32-bit type declared in
// the header.
const std::int32_t ConfiguracaoTableRows = static_cast<std::int32_t>(std::size(ConfiguracaoTable));
