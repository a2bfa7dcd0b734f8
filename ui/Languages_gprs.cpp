/*
 * Holds the texts of four GPRS windows as constant data. Each row is a key followed by its
 * Portuguese, English, Spanish and French texts, in that order; code asks a Language object for a
 * text by its key, as the time-out dialog does with "lblHeader". A row count stands beside each
 * table, and a Language is built from the two together with a language number. Keys such as
 * FRM_CAPTION recur from table to table, so a key is unique only within its own table.
 */
#include "ui/Languages_gprs.h"

#include <iterator>

// Accented letters are single-byte hex escapes, so the texts are 8-bit strings and not UTF-8. A
// hex escape swallows every hex digit that follows it, so a literal is closed and reopened where
// the next letter is one of a to f: in "\xF5" "es" the e would otherwise become part of the
// escape. Adjacent literals join into one text, so a comma left out between two languages would
// merge them and shift the later ones by a column. ERR_VALOR has no subject and starts in lower
// case: it reads only as the end of a sentence that names the value first.
const LanguageTable ConfigAlarmesGprsTable[] = {
    {{"FRM_CAPTION", "Configurar Alarmes QVGPRS", "Configure QVGPRS alarms",
      "Configurar Alarmas QVGPRS", "Configurer les Alertes QVGPRS"}},
    {{"btnNovoAlarme", "Novo Alarme", "New Alarm",
      "Nueva Alarma", "Nouvelle Alerte"}},
    {{"bsPngImageList1", "Novo Alarme", "New Alarm",
      "Nueva Alarma", "Nouvelle Alerte"}},
    {{"btnEnviarAlarmes", "Enviar para o QVGPRS", "Send to QVGPRS",
      "Enviar para el QVGPRS", "Envoyer au QVGPRS"}},
    {{"btnLerAlarmes", "Ler do QVGPRS", "Read from QVGPRS",
      "Leer del QVGPRS", "Lire sur le QVGPRS"}},
    {{"btnFechar", "Fechar", "Close",
      "Cerrar", "Fermer"}},
    {{"ERR_DESCRICAO", "Campo de descri\xE7\xE3o deve ser preenchido!", "The description field must be filled in!",
      "\xA1" "El Campo de descripci\xF3n debe ser rellenado!", "Le champ de description doit \xEAtre rempli !"}},
    {{"ERR_VARIAVEL", "Vari\xE1vel n\xE3o selecionada!", "Variable not selected!",
      "\xA1Variable no seleccionada!", "Variable non s\xE9lectionn\xE9" "e !"}},
    {{"MSG_ENVIADOS_SUCESSO", "Configura\xE7\xF5" "es de alarmes enviados com sucesso!", "Alarm configurations successfully sent!",
      "\xA1" "Configuraciones de alarmas enviadas con \xE9xito!", "Configurations d'alertes envoy\xE9" "es avec succ\xE8s !"}},
    {{"MSG_LEITURA_SUCESSO", "Leitura realizada com sucesso!", "Reading operation successful!",
      "\xA1Lectura realizada con \xE9xito!", "Lecture r\xE9" "alis\xE9" "e avec succ\xE8s !"}},
    {{"ERR_ENVIO", "Erro ao enviar configura\xE7\xF5" "es de alarmes!", "Error sending alarm configurations!",
      "\xA1" "Error al Enviar las configuraciones de las alarmas!", "Erreur d'envoi des configurations d'alerte !"}},
    {{"ERR_RECEBER", "Erro ao ler as configura\xE7\xF5" "es dos alarmes!", "Error reading alarm configurations!",
      "\xA1" "Error al leer las configuraciones de las alarmas!", "Erreur de lecture des configurations d'alerte !"}},
    {{"ERR_VALOR", "n\xE3o \xE9 um valor que o m\xF3" "dulo possa comparar.", "is not a value the module can compare.",
      "no es un valor que el m\xF3" "dulo pueda comparar.", "n'est pas une valeur que le module peut comparer."}},
    // A compare value beyond its variable's data type: %1 as typed, %2 to %3
    // the values that fit.
    {{"ERR_FAIXA", "O valor \"%1\" n\xE3o cabe na vari\xE1vel: informe um valor de %2 a %3.",
      "The value \"%1\" does not fit the variable: enter a value from %2 to %3.",
      "El valor \"%1\" no cabe en la variable: informe un valor de %2 a %3.",
      "La valeur \"%1\" ne tient pas dans la variable : saisissez une valeur de %2 \xE0 %3."}},
    // A set whose last page went out without the module's answer.
    {{"MSG_NAO_CONFIRMADO",
      "O QVGPRS n\xE3o confirmou as configura\xE7\xF5" "es de alarmes enviadas. Leia os alarmes do QVGPRS para saber "
      "quais ele guarda.",
      "The QVGPRS did not confirm the alarm configurations sent. Read the alarms from the QVGPRS to know which ones "
      "it holds.",
      "El QVGPRS no confirm\xF3 las configuraciones de alarmas enviadas. Lea las alarmas del QVGPRS para saber "
      "cu\xE1les guarda.",
      "Le QVGPRS n'a pas confirm\xE9 les configurations d'alerte envoy\xE9" "es. Lisez les alertes sur le QVGPRS pour "
      "savoir lesquelles il garde."}},
};
// std::size works here because the initialiser gives the array its bound; the header declares the
// array without one, so users of the header need this count. It follows the table by itself, 15 at
// present, and is a compile-time constant, ready before any constructor of a static object runs.
const std::int32_t ConfigAlarmesGprsTableRows = static_cast<std::int32_t>(std::size(ConfigAlarmesGprsTable));

// Ten of the rows are comparison conditions, and the first three characters of each make a
// distinct symbol: "><= Intra-faixa (inclusive)" gives "><=", while "><    Intra-faixa
// (exclusive)" gives "><" and a blank. The symbol is the same in all four languages, so a
// translation may change only what follows it. Without its leading blank " =   Igual" would yield
// "=  " instead of " = ". lblAte, LIGADO and DESLIGADO are plain words with no symbol. The \x92 in
// the French text is the Windows-1252 apostrophe, so Latin-1 decoding would lose it.
const LanguageTable CadAlarmeGprsTable[] = {
    {{"lblAte", "at\xE9", "to",
      "hasta", "jusqu\x92\xE0"}},
    {{"mnIgual", " =   Igual", " =   Equal",
      " =   Igual", " =   \xC9gal"}},
    {{"mnDiferente", "!=  Diferente", "!=  Different",
      "!=  Diferente", "!=  Diff\xE9rent"}},
    {{"mnMenorQue", " <  Menor que", " <  Less than",
      " <  Menor que", " <  Inf\xE9rieur \xE0"}},
    {{"mnMenorigual", "<= Menor/igual", "<= Less than / equal",
      "<= Menor/Igual", "<= Inf\xE9rieur/\xE9gal"}},
    {{"Maiorque1", " >  Maior que", " >  Higher than",
      " >  Mayor que", " >  Sup\xE9rieur \xE0"}},
    {{"Maiorigual1", ">= Maior/igual", ">= higher than / equal",
      ">= Mayor/Igual", ">= Sup\xE9rieur/\xE9gal"}},
    {{"Intrafaixainclusive1", "><= Intra-faixa (inclusive)", "><= Inter-range (inclusive)",
      "><= Intra-franja (inclusiva)", "><= Compris (inclus)"}},
    {{"Intrafaixa1", "><    Intra-faixa (exclusive)", "><    Inter-range (exclusive)",
      "><    Intra-franja (exclusiva)", "><    Compris (non inclus)"}},
    {{"Extrafaixainclusive1", "<>= Extra-faixa (inclusive)", "<>= Extra-range (inclusive)",
      "<>= Extra-franja (inclusiva)", "<>= Non compris (inclus)"}},
    {{"Extrafaixaexclusive1", "<>    Extra-faixa (exclusive)", "<>    Extra-range (exclusive)",
      "<>    Extra-franja (exclusiva)", "<>    Non compris (non inclus)"}},
    {{"LIGADO", "Ligado", "On",
      "Conectado", "Actif"}},
    {{"DESLIGADO", "Desligado", "Off",
      "Desconec.", "Innactif"}},
};
// Comes to 13: the ten conditions and the three plain words.
const std::int32_t CadAlarmeGprsTableRows = static_cast<std::int32_t>(std::size(CadAlarmeGprsTable));

// Every lblHeader text holds one %s, which the dialog's FormShow replaces with the server's name
// by a plain text search. A translation has to keep those two characters exactly, or the name will
// not appear; its place in the sentence is free. Each of the three choices has two rows, the short
// label under the button's key and the longer explanation under the same key with _TEXT added, so
// a renamed button needs both keys changed.
const LanguageTable MsgTimeoutConexGprsTable[] = {
    {{"FRM_CAPTION", "", "",
      "", ""}},
    {{"lblHeader", "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o servidor '%s'. O servidor n\xE3o respondeu dentro do tempo esperado.", "Cannot establish the connection with '%s' server. The server has not responded within the expected time.",
      "No fue posible establecer conexi\xF3n con el servidor '%s'. El servidor no respondi\xF3 dentro del tiempo esperado.", "Il n'a pas \xE9t\xE9 possible d'\xE9tablir une connexion avec le serveur. '%s'. Le serveur n'a pas r\xE9pondu dans les temps."}},
    {{"btnAguardar", "Continuar aguardando conex\xE3o", "Keep waiting for the connection",
      "Continuar aguardando conexi\xF3n", "Continuer \xE0 attendre la connexion"}},
    {{"btnAguardar_TEXT", "O Tavrol Viewer ir\xE1 continuar aguardando a conex\xE3o do conversor. Depois \xE9 poss\xEDvel parar de aguardar solicitando a desconex\xE3o do servidor.", "Tavrol Viewer will keep waiting for the converter connection. Then you can stop waiting for requesting the disconnection from the server.",
      "El Tavrol Viewer continuar\xE1 aguardando la conexi\xF3n del convertidor. Despu\xE9s es posible parar de aguardar solicitando la desconexi\xF3n del servidor.", "Tavrol Viewer continuera \xE0 attendre la connexion du convertisseur. Ensuite, il est possible d'arr\xEAter l'attente en sollicitant la d\xE9" "connexion du serveur. "}},
    {{"btnConectar", "Solicitar conex\xE3o novamente", "Request connection again",
      "Solicitar nuevamente conexi\xF3n", "Solliciter une connexion \xE0 nouveau"}},
    {{"btnConectar_TEXT", "Ser\xE1 enviado uma nova solicita\xE7\xE3o de conex\xE3o para o conversor GPRS.", "A new connection request will be sent to the GPRS converter.",
      "Ser\xE1 enviada una nueva solicitud de conexi\xF3n para el convertidor GPRS.", "Une nouvelle sollicitation de connexion au convertisseur GPRS sera envoy\xE9" "e."}},
    {{"btnParar", "Parar de aguardar conex\xE3o", "Stop waiting for the connection",
      "Parar de aguardar conexi\xF3n", "Arr\xEAter d'attendre la connexion"}},
    {{"btnParar_TEXT", "Cancelar a espera de conex\xE3o do conversor GPRS. Uma nova conex\xE3o pode ser solicitada atrav\xE9s das op\xE7\xF5" "es do servidor.", "Cancel waiting for the connection of the GPRS converter. A new connection can be requested through the server options.",
      "Cancelar la espera de conexi\xF3n del convertidor GPRS. Una nueva conexi\xF3n puede ser solicitada a trav\xE9s de las opciones del servidor.", "Annuler l'attente de connexion au convertisseur GPRS. Une nouvelle connexion peut \xEAtre sollicit\xE9" "e dans les options du serveur."}},
};
// Comes to 8: the caption, the header and two rows for each of the three choices (2 + 3 * 2).
const std::int32_t MsgTimeoutConexGprsTableRows = static_cast<std::int32_t>(std::size(MsgTimeoutConexGprsTable));

// Label1 carries a line break in each language, which puts the question on a line of its own below
// the statement. In the Spanish text the literal is split after \xBF because the D of "Desea" is a
// hex digit. The panelInstr_ texts are kept short, some as abbreviations such as "Addr.".
const LanguageTable InstrumentosPerdidosTable[] = {
    {{"FRM_CAPTION", "Instrumentos n\xE3o localizados", "Instruments not found",
      "Instrumentos no localizados", "Instruments non localis\xE9s"}},
    {{"btnRemover", "Remover selecionados", "Remove selected",
      "Remover seleccionados", "Retirer la s\xE9lection"}},
    {{"btnCancelar", "Cancelar", "Cancel",
      "Cancelar", "Annuler"}},
    {{"Label1", "Os instrumentos abaixo est\xE3o cadastrados no Tavrol Viewer por\xE9m n\xE3o foram mais encontrados na busca feita pelo QVGPRS.\nDeseja remov\xEA-los do Tavrol Viewer?", "The following instruments are registered in Tavrol Viewer but could not be found in the search performed by QVGPRS.\nDo you want to remove them from Tavrol Viewer?",
      "Los instrumentos abajo est\xE1n registrados en el Tavrol Viewer pero no fueron nuevamente encontrados en la b\xFAsqueda efectuada por el QVGPRS.\n\xBF" "Desea removerlos del Tavrol Viewer?", "Les instruments ci-dessous sont enregistr\xE9s sur Tavrol Viewer mais n'ont pas \xE9t\xE9 trouv\xE9s par la recherche effectu\xE9" "e par le QVGPRS.\nVoulez-vous les retirer de Tavrol Viewer ?"}},
    {{"panelInstr_End", "End.", "Addr.",
      "Direc.", "Adresse"}},
    {{"panelInstr_Descricao", "Descri\xE7\xE3o", "Description",
      "Descripci\xF3n", "Description"}},
    {{"panelInstr_Modelo", "Modelo", "Model",
      "Modelo", "Mod\xE8le"}},
};
// Comes to 7: the caption, two buttons, the question and three panelInstr_ texts.
const std::int32_t InstrumentosPerdidosTableRows = static_cast<std::int32_t>(std::size(InstrumentosPerdidosTable));
