/*
 * Holds the wording of the About box and of the crash reporter as constant arrays, one row per key
 * with its four translations, each followed by its row count. A Language is built from an array's
 * address and that count, finds a row by its key and picks the cell of the selected language. The
 * cells point at string literals, so the tables need no setup at run time and no freeing. The
 * header must be included here: a const object at namespace scope is private to its source file
 * unless an extern declaration of it comes first, and other files could not link to the tables
 * without it.
 */
#include "core/Languages.h"

// The file names under "CONTRATO" are the licence-agreement texts installed
// beside the program (plain text, since the box cannot show rich text).
const LanguageTable SobreTable[] = {
    {{"FRM_CAPTION", "Sobre o Tavrol", "About Tavrol", "Acerca del Tavrol", "\xC0 propos de Tavrol"}},
    {{"VERSAO_VIEWER", "M\xF3" "dulo Viewer 4.13 - Janeiro 2017", "Viewer Module 4.13 - January 2017", "M\xF3" "dulo Viewer 4.13 - Enero 2017", "Module Viewer 4.13 - Janvier 2017"}},
    {{"Label5", "Desenvolvido por Quorvel Controls", "Developed by Quorvel Controls", "Desarrollado por Quorvel Controls", "D\xE9velopp\xE9 par Quorvel Controls"}},
    {{"Label6", "Melhor visualizado em 800x600 - 96 dpi", "Best view in 800x600 - 96 dpi", "Mejor visualizado en 800x600 - 96 dpi", "Meilleure visualisation en 800x600 - 96 dpi"}},
    {{"Label1", "Copyright \xA9 Quorvel Controls", "Copyright \xA9 Quorvel Controls", "Copyright \xA9 Quorvel Controls", "Copyright \xA9 Quorvel Controls"}},
    {{"CONTRATO", "contrato de licen\xE7" "a.txt", "license contract.txt", "contrato de licencia.txt", "contrat de licence.txt"}},
    {{"ARQ_LICENCA_NAO_ENC", "Arquivo de licen\xE7" "a n\xE3o encontrado", "License file not found", "Archivo de licencia no encontrado", "Fichier de licence pas trouv\xE9"}},
    {{"VERSAOCOMPILADA", "Vers\xE3o compilada: ", "Compiled version: ", "Versi\xF3n compilada: ", "Version compil\xE9" "e :"}},
};
// The count is the array's size divided by one row's size, here 8, and follows when a row is added
// or removed. It has to be worked out beside the array, because the header declares the table
// without a length and sizeof cannot be applied to it elsewhere. In the rows, a literal is split
// after a hex escape when the next letter is itself a hex digit: in "M\xF3" "dulo" the d would
// otherwise join the escape and give F3D, too large for a char. Keep those splits when editing a
// text.
const std::int32_t SobreTableRows = sizeof(SobreTable) / sizeof(SobreTable[0]);

// "%appname%" and "%modname%" are filled in by the crash reporter.
const LanguageTable CrashTextTable[] = {
    {{"BTN_CONTINUE", "Continuar", "Continue", "Continuar", "Continuer"}},
    {{"BTN_SKIP", "Ignorar", "Skip", "Ignorar", "Ignorer"}},
    {{"BTN_CANCEL", "Cancelar", "Cancel", "Cancelar", "Annuler"}},
    {{"CONTACT_CAPTION", "Informa\xE7\xF5" "es do Contato", "Contact Information", "Informaciones de Contacto", "Informations du Contact"}},
    {{"CONTACT_TITLE", "Contato", "Contact", "Contacto", "Contact"}},
    {{"CONTACT_NAME", "Seu nome:", "Your name:", "Su nombre:", "Votre nom :"}},
    {{"CONTACT_MAIL", "Seu e-mail:", "Your email:", "Su e-mail:", "Votre e-mail :"}},
    {{"CONTACT_COMPANY", "Sua empresa:", "Your company:", "Su empresa:", "Votre entreprise :"}},
    {{"CONTACT_LOCATION", "Sua localiza\xE7\xE3o:", "Your location:", "Su localizaci\xF3n:", "Vos coordonn\xE9" "es :"}},
    {{"CONTACT_FONE", "Seu telefone:", "Your fone:", "Su tel\xE9" "fono:", "Votre t\xE9l\xE9phone :"}},
    {{"CONTACT_MEM_CHECK", "Lembrar cadastro", "Remember me", "Recordar registro", "Rappel du registre"}},
    {{"DETAIL_CAPTION", "Detalhes do Erro", "Error Details", "Detalles del Error", "D\xE9tails de l\x92" "Erreur"}},
    {{"DETAIL_TITLE", "Detalhes", "Details", "Detalles", "D\xE9tails"}},
    {{"DETAIL_DESCRIPTION", "Como aconteceu este erro? Se poss\xEDvel, identifique um passo-a-passo para gerar novamente o erro.", "How happened this error? If possible, identifies a step-by-step to generate the error again.", "\xBF" "Como aconteci\xF3 este error? Si es posible, identifique un paso a paso para generar nuevamente el error.", "Comment cette erreur s\x92" "est-elle produite ? Si possible, identifiez-la en pr\xE9" "cisant les \xE9tapes pour g\xE9n\xE9rer \xE0 nouveau l\x92" "erreur."}},
    {{"IMAGE_CAPTION", "Imagem do erro", "Screenshot Configuration", "Imagen del error", "Image de l\x92" "erreur"}},
    {{"IMAGE_TITLE", "Imagem", "Screenshot", "Imagen", "Screenshot"}},
    {{"IMAGE_ATTACH", "Enviar a imagem do erro", "Attach a screenshot to the bug report", "Enviar la imagen de error", "Envoyer l\x92image de l\x92" "erreur"}},
    {{"IMAGE_EDIT", "(clique para editar)", "(click to edit image)", "(haga clic para editar)", "(cliquez pour \xE9" "diter)"}},
    {{"EXP_TitleBar", "Ocorr\xEAncia em %appname%", "Occurrence in %appname%", "Ocurrencia en %appname%", "\xC9v\xE9nement en %appname%"}},
    {{"EXP_FrozenMsg", "A aplica\xE7\xE3o est\xE1 aparentemente travada.", "The application seems to be frozen.", "La aplicaci\xF3n est\xE1 aparentemente bloqueada.", "L\x92" "application est apparemment bloqu\xE9" "e."}},
    {{"EXP_BitFaultMsg", "O arquivo \"%modname%\" aparentemente est\xE1 corrompido!", "The file \"%modname%\" seems to be corrupt!", "\xA1" "El archivo \"%modname%\" aparentemente est\xE1 corrompido!", "Le fichier \"%modname%\" est apparemment corrompu !"}},
    {{"EXP_SendBtnCaption", "Enviar para Quorvel...", "Send to Quorvel...", "Enviar para Quorvel.", "Envoyer \xE0 Quorvel..."}},
    {{"EXP_SaveBtnCaption", "Salvar erro...", "Save bug report...", "Archivar error...", "Sauvegarder l\x92" "erreur..."}},
    {{"EXP_PrintBtnCaption", "Imprimir erro...", "Print bug report...", "Imprimir error...", "Imprimer l\x92" "erreur..."}},
    {{"EXP_ShowBtnCaption", "Descri\xE7\xE3o...", "Show bug report", "Descripci\xF3n...", "Description..."}},
    {{"EXP_ContinueBtnCaption", "Continuar", "Continue application", "Continuar", "Poursuivre l'application"}},
    {{"EXP_RestartBtnCaption", "Reiniciar aplicativo", "Restart application", "Reiniciar aplicativo", "Red\xE9marrer l\x92" "application"}},
    {{"EXP_CloseBtnCaption", "Fechar aplicativo", "Close application", "Cerrar aplicativo", "Fermer l\x92" "application"}},
    {{"EXP_DetailsBtnCaption", "Detalhes", "&Details", "Detalles", "&D\xE9tails"}},
    {{"EXP_PleaseWaitTitle", "Informa\xE7\xE3o", "Information", "Informaci\xF3n", "Information"}},
    {{"EXP_PleaseWaitText", "Por favor aguarde...", "Please wait a moment...", "Por favor aguarde...", "Veuillez attendre..."}},
    {{"EXP_MailSubject", "Relat\xF3rio de Erro", "Bug report", "Informe del Error", "Rapport de l\x92" "Erreur"}},
    {{"EXP_MailBody", "Segue anexo o arquivo de erro...", "Please find the bug report attached", "Sigue anexo el archivo del error...", "En pi\xE8" "ce jointe le fichier de l\x92" "erreur..."}},
    {{"EXP_SendBoxTitle", "Enviando relat\xF3rio de erro...", "Sending bug report...", "Enviando informe del error...", "Envoi du rapport de l\x92" "erreur en cours..."}},
    {{"EXP_PrepareAttachMsg", "Preparando anexos...", "Preparing attachments...", "Preparando anexos...", "Pr\xE9paration des pi\xE8" "ces jointes en cours..."}},
    {{"EXP_MxLookupMsg", "Procurando por servidor de e-mail...", "Searching for mail server...", "Procurando por el servidor de e-mail...", "Recherche d\x92un serveur d\x92" "e-mail en cours..."}},
    {{"EXP_ConnectMsg", "Conectando ao servidor...", "Connecting to server...", "Conectando al servidor...", "Connexion au serveur en cours..."}},
    {{"EXP_SendMailMsg", "Enviando e-mail...", "Sending mail...", "Enviando e-mail...", "Envoi de l\x92" "e-mail en cours..."}},
    {{"EXP_FieldsMsg", "Configurando campos...", "Setting fields...", "Configurando campos...", "Configuration des champs en cours..."}},
    {{"EXP_SendAttachMsg", "Enviando anexos...", "Sending attachments...", "Enviando anexos...", "Envoi des pi\xE8" "ces jointes en cours..."}},
    {{"EXP_SendFinalizeMsg", "Finalizando...", "Finalizing...", "Finalizando...", "Finalisation en cours..."}},
    {{"EXP_SendFailureMsg", "N\xE3o foi poss\xEDvel enviar relat\xF3rio de erro", "Sorry, sending the bug report didn't work.", "No fue posible enviar informe del error", "L\x92" "envoi du rapport d\x92" "erreur n\x92" "a pas \xE9t\xE9 possible"}},
    {{"EXP_ExceptMsg", "Houve uma ocorr\xEAncia inesperada:\n", "There was an unexpected occurrence:\n", "Hubo una ocurrencia inesperada:\n", "Il y a eu un \xE9v\xE9nement inattendu :\n"}},
};
// This gives 43 rows. The table has no end marker, so the count is what tells a reader where to
// stop. It counts rows, not filled cells: a row written with only four strings still compiles, and
// its French cell becomes a null pointer, so give each new row its key and four texts. A repeated
// key adds to the count, but its later row is never found, since the first match wins. Keep
// "%appname%" and "%modname%" spelled the same in the four languages of their rows, and the line
// feed that ends each text of EXP_ExceptMsg.
const std::int32_t CrashTextTableRows = sizeof(CrashTextTable) / sizeof(CrashTextTable[0]);
