<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Deletes unauthorized mail from a POP3 mailbox at an interval.</source>
        <translation>Supprime à intervalles réguliers les messages non autorisés d&apos;une boîte POP3.</translation>
    </message>
    <message>
        <source>Keep the lists and settings in &lt;directory&gt; instead of the usual place.</source>
        <translation>Conserver les listes et les réglages dans &lt;directory&gt; au lieu de l&apos;emplacement habituel.</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>répertoire</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1 : %2
Essayez « %1 --help » pour plus d&apos;informations.
</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Argument inattendu « %1 ».</translation>
    </message>
    <message>
        <source>The option --data-dir needs a directory name.</source>
        <translation>L&apos;option --data-dir demande un nom de répertoire.</translation>
    </message>
    <message>
        <source>Filter a sample mailbox on a server inside the program, in a temporary data directory; your own settings, lists and keyring are not used.</source>
        <translation>Filtrer une boîte aux lettres d’exemple sur un serveur intégré au programme, dans un répertoire de données temporaire ; vos propres réglages, listes et trousseau ne sont pas utilisés.</translation>
    </message>
    <message>
        <source>The option --demo keeps its own temporary data directory; it cannot be combined with --data-dir.</source>
        <translation>L’option --demo a son propre répertoire de données temporaire ; elle ne peut pas être combinée avec --data-dir.</translation>
    </message>
</context>
<context>
    <name>DemoMode</name>
    <message>
        <source>The demo mailbox needs a temporary directory: %1</source>
        <translation>La boîte de démonstration a besoin d’un répertoire temporaire : %1</translation>
    </message>
    <message>
        <source>The demo mailbox reaches only its own server, %1. Set the POP Server back to it in User Information.</source>
        <translation>La boîte de démonstration n’atteint que son propre serveur, %1. Remettez-le comme serveur POP dans les informations utilisateur.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 - Demo mailbox</source>
        <translation>%1 - Boîte de démonstration</translation>
    </message>
    <message>
        <source>The demo mailbox could not be started.</source>
        <translation>La boîte de démonstration n’a pas pu être lancée.</translation>
    </message>
    <message>
        <source>Demo: %1</source>
        <translation>Démo : %1</translation>
    </message>
    <message>
        <source>Demo mailbox - %1</source>
        <translation>Boîte de démonstration - %1</translation>
    </message>
</context>
<context>
    <name>UserInfoDialog</name>
    <message>
        <source>Try the demo mailbox</source>
        <translation>Essayer la boîte de démonstration</translation>
    </message>
    <message>
        <source>Watch the filter work on a sample mailbox, without an account</source>
        <translation>Voir le filtre à l’œuvre sur une boîte d’exemple, sans compte</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show Sealgate</source>
        <translation>Afficher Sealgate</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Sealgate</source>
        <translation>Sealgate</translation>
    </message>
    <message>
        <source>This desktop has no notification area, so a closed window cannot be brought back from there.

Quit Sealgate, or keep filtering in the background?</source>
        <translation>Ce bureau n&apos;a pas de zone de notification d&apos;où rappeler une fenêtre fermée.

Quitter Sealgate, ou continuer à filtrer en arrière-plan ?</translation>
    </message>
    <message>
        <source>&amp;Keep Filtering</source>
        <translation>&amp;Continuer à filtrer</translation>
    </message>
    <message>
        <source>&amp;Quit Sealgate</source>
        <translation>&amp;Quitter Sealgate</translation>
    </message>
    <message>
        <source>Sealgate keeps filtering</source>
        <translation>Sealgate continue à filtrer</translation>
    </message>
    <message>
        <source>Sealgate goes on filtering in the background. Start Sealgate again, or click this notification, to show its window.</source>
        <translation>Sealgate continue à filtrer en arrière-plan. Relancez Sealgate, ou cliquez sur cette notification, pour afficher sa fenêtre.</translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>%1, %2 deleted, %3 unconfirmed.</source>
        <translation>%1, %2 supprimé(s), %3 non confirmé(s).</translation>
    </message>
    <message>
        <source>Last pass at %1: %2, %3 deleted, %4 unconfirmed</source>
        <translation>Dernier passage à %1 : %2, %3 supprimé(s), %4 non confirmé(s)</translation>
    </message>
    <message>
        <source>%1, %2 deleted.</source>
        <translation>%1, %2 supprimé(s).</translation>
    </message>
    <message>
        <source>Last pass at %1: %2, %3 deleted</source>
        <translation>Dernier passage à %1 : %2, %3 supprimé(s)</translation>
    </message>
    <message>
        <source>Last Filtered at %1</source>
        <translation>Dernier filtrage à %1</translation>
    </message>
    <message>
        <source>%1 %2 of %3</source>
        <translation>%1 %2 sur %3</translation>
    </message>
    <message>
        <source>Status of the program</source>
        <translation>État du programme</translation>
    </message>
    <message>
        <source>Emails filtered...</source>
        <translation>Messages filtrés...</translation>
    </message>
    <message>
        <source>Last filtered time...</source>
        <translation>Dernier filtrage...</translation>
    </message>
    <message>
        <source>Current Time is %1</source>
        <translation>Il est %1</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Read-only</source>
        <translation>Lecture seule</translation>
    </message>
    <message>
        <source>Status...</source>
        <translation>État...</translation>
    </message>
    <message>
        <source>Auto-Filter Started...</source>
        <translation>Filtre automatique démarré...</translation>
    </message>
    <message>
        <source>Auto-Filter Stopped...</source>
        <translation>Filtre automatique arrêté...</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Filtering...</source>
        <translation>Filtrage...</translation>
    </message>
    <message>
        <source>Finished Filtering... Waiting...</source>
        <translation>Filtrage terminé... En attente...</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Sealgate User Authentication System</source>
        <translation>Sealgate – système d&apos;authentification des expéditeurs</translation>
    </message>
    <message numerus="yes">
        <source>%n email(s)</source>
        <translation>
            <numerusform>%n message</numerusform>
            <numerusform>%n messages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
