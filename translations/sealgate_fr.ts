<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Sealgate %1</source>
        <translation>À propos de Sealgate %1</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <source>SEALGATE %1 User Authentication System for Email</source>
        <translation>SEALGATE %1 – authentification des expéditeurs de courrier</translation>
    </message>
    <message>
        <source>Only expected mail gets through.</source>
        <translation>Seul le courrier attendu passe.</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Fichiers :</translation>
    </message>
    <message>
        <source>Data directory</source>
        <translation>Répertoire des données</translation>
    </message>
    <message>
        <source>Help:</source>
        <translation>Aide :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>User&apos;s guide</source>
        <translation>Guide de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Sealgate looks at your POP3 or IMAP mailbox at the interval you choose.
A message passes when its subject holds one of your stamps,
when it comes from a trusted sender, or when it was sent to
one of your trusted mailing lists. Normal mode deletes every
other message on the server (on IMAP it can move it to the junk
folder instead); Read-only mode only reports.
Put a stamp in your signature so that new correspondents get through.</source>
        <translation>Sealgate consulte votre boîte POP3 ou IMAP à l&apos;intervalle choisi.
Un message passe quand son objet porte l&apos;un de vos tampons,
quand il vient d&apos;un expéditeur de confiance, ou quand il a été envoyé
à l&apos;une de vos listes de diffusion de confiance. Le mode Normal supprime
tout autre message sur le serveur (en IMAP, il peut plutôt le déplacer dans le
dossier des indésirables) ; le mode Lecture seule le signale seulement.
Mettez un tampon dans votre signature pour que les nouveaux correspondants passent.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>%1: cannot create its folder</source>
        <translation>%1 : impossible de créer son dossier</translation>
    </message>
</context>
<context>
    <name>BrowserSignIn</name>
    <message>
        <source>The sign-in could not listen on the loopback address: %1</source>
        <translation>La connexion n&apos;a pas pu écouter sur l&apos;adresse de bouclage : %1</translation>
    </message>
    <message numerus="yes">
        <source>The sign-in was not completed within %n minute(s); try again.</source>
        <translation>
            <numerusform>La connexion n&apos;a pas été terminée en %n minute ; réessayez.</numerusform>
            <numerusform>La connexion n&apos;a pas été terminée en %n minutes ; réessayez.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Échec de la connexion</translation>
    </message>
    <message>
        <source>The request is too long.</source>
        <translation>La requête est trop longue.</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>You can close this page and go back to Sealgate.</source>
        <translation>Vous pouvez fermer cette page et revenir à Sealgate.</translation>
    </message>
    <message>
        <source>Sign-in already finished</source>
        <translation>Connexion déjà terminée</translation>
    </message>
    <message>
        <source>The answer did not belong to this sign-in.</source>
        <translation>La réponse n&apos;appartenait pas à cette connexion.</translation>
    </message>
    <message>
        <source>The sign-in failed: the provider&apos;s answer did not carry the state of this sign-in.</source>
        <translation>La connexion a échoué : la réponse du fournisseur ne portait pas l&apos;état (state) de cette connexion.</translation>
    </message>
    <message>
        <source>The provider refused the sign-in: %1</source>
        <translation>Le fournisseur a refusé la connexion : %1</translation>
    </message>
    <message>
        <source>The sign-in failed: the provider&apos;s answer carried no code.</source>
        <translation>La connexion a échoué : la réponse du fournisseur ne contenait aucun code.</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>The provider did not grant the sign-in: %1</source>
        <translation>Le fournisseur n&apos;a pas accordé la connexion : %1</translation>
    </message>
    <message>
        <source>The provider granted no refresh token, so Sealgate could not sign in again later; check the scope (offline access).</source>
        <translation>Le fournisseur n&apos;a accordé aucun jeton d&apos;actualisation : Sealgate ne pourrait pas se reconnecter plus tard ; vérifiez la portée (accès hors ligne).</translation>
    </message>
    <message>
        <source>The sign-in could not be kept in the keyring: %1</source>
        <translation>La connexion n&apos;a pas pu être conservée dans le trousseau : %1</translation>
    </message>
    <message>
        <source>Signed in.</source>
        <translation>Connecté.</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Connecté en tant que %1.</translation>
    </message>
    <message>
        <source>Sign in in the browser window that opened; if none did, open this address:</source>
        <translation>Connectez-vous dans la fenêtre du navigateur qui s&apos;est ouverte ; sinon, ouvrez cette adresse :</translation>
    </message>
    <message>
        <source>No browser could be started; open this address to sign in:</source>
        <translation>Aucun navigateur n&apos;a pu être lancé ; ouvrez cette adresse pour vous connecter :</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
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
    <message>
        <source>Sign in with the browser (OAuth 2.0) for the account of the data directory, print the outcome and exit.</source>
        <translation>Se connecter dans le navigateur (OAuth 2.0) pour le compte du répertoire de données, afficher le résultat et quitter.</translation>
    </message>
    <message>
        <source>The demo mailbox needs no sign-in: --sign-in cannot be combined with --demo.</source>
        <translation>La boîte de démonstration n&apos;a pas besoin de connexion : --sign-in ne peut pas être combiné avec --demo.</translation>
    </message>
    <message>
        <source>Deletes unauthorized mail from a POP3 or IMAP mailbox, or moves it to a junk folder.</source>
        <translation>Supprime les messages non autorisés d&apos;une boîte POP3 ou IMAP, ou les déplace dans un dossier de courrier indésirable.</translation>
    </message>
</context>
<context>
    <name>ConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>CoreErrors</name>
    <message>
        <source>%1, line %2: %3 = &apos;%4&apos; cannot be read (expected %5)</source>
        <translation>%1, ligne %2 : %3 = &apos;%4&apos; est illisible (attendu : %5)</translation>
    </message>
    <message>
        <source>a whole number from 0 to %1</source>
        <translation>un nombre entier de 0 à %1</translation>
    </message>
    <message>
        <source>a folder name in printable ASCII, or nothing</source>
        <translation>un nom de dossier en ASCII imprimable, ou rien</translation>
    </message>
    <message>
        <source>a folder name in printable ASCII</source>
        <translation>un nom de dossier en ASCII imprimable</translation>
    </message>
    <message>
        <source>%1, line %2: &apos;%3&apos; cannot be read (expected key = value or a # comment)</source>
        <translation>%1, ligne %2 : &apos;%3&apos; est illisible (attendu : clé = valeur ou un commentaire #)</translation>
    </message>
    <message>
        <source>%1, line %2: &apos;%3&apos; is not a setting this version knows; it is ignored</source>
        <translation>%1, ligne %2 : &apos;%3&apos; n&apos;est pas un réglage connu de cette version ; il est ignoré</translation>
    </message>
    <message>
        <source>none, starttls or tls</source>
        <translation>none, starttls ou tls</translation>
    </message>
    <message>
        <source>a SHA-256 fingerprint such as AB:CD:..., or nothing</source>
        <translation>une empreinte SHA-256 comme AB:CD:..., ou rien</translation>
    </message>
    <message>
        <source>pop3 or imap</source>
        <translation>pop3 ou imap</translation>
    </message>
    <message>
        <source>move or delete</source>
        <translation>move ou delete</translation>
    </message>
    <message>
        <source>password or oauth2</source>
        <translation>password ou oauth2</translation>
    </message>
    <message>
        <source>google, microsoft or custom</source>
        <translation>google, microsoft ou custom</translation>
    </message>
    <message>
        <source>an https address (plain http only on 127.0.0.1 or localhost)</source>
        <translation>une adresse https (http simple seulement sur 127.0.0.1 ou localhost)</translation>
    </message>
    <message>
        <source>no load was made</source>
        <translation>aucun chargement n&apos;a été fait</translation>
    </message>
    <message>
        <source>%1 was not loaded (%2)</source>
        <translation>%1 n&apos;a pas été chargé (%2)</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1 ; %2</translation>
    </message>
    <message>
        <source>%1: nothing is deleted until every list has loaded</source>
        <translation>%1 : rien n&apos;est supprimé tant que toutes les listes ne sont pas chargées</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a SHA-256 certificate fingerprint</source>
        <translation>&apos;%1&apos; n&apos;est pas une empreinte SHA-256 de certificat</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a server address</source>
        <translation>&apos;%1&apos; n&apos;est pas une adresse de serveur</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a security setting (none, starttls or tls)</source>
        <translation>&apos;%1&apos; n&apos;est pas un réglage de sécurité (none, starttls ou tls)</translation>
    </message>
    <message>
        <source>could not log in again after the server refused a header: %1</source>
        <translation>nouvelle connexion impossible après le refus d&apos;un en-tête par le serveur : %1</translation>
    </message>
    <message>
        <source>The filter pass ended with an unexpected error.</source>
        <translation>Le passage du filtre s&apos;est terminé par une erreur inattendue.</translation>
    </message>
    <message>
        <source>Old copies of deleted mail could not be removed: %1</source>
        <translation>Les anciennes copies du courrier supprimé n&apos;ont pas pu être retirées : %1</translation>
    </message>
    <message>
        <source>The filter log could not be written: %1</source>
        <translation>Le journal de filtrage n&apos;a pas pu être écrit : %1</translation>
    </message>
    <message>
        <source>No OAuth client id is set: register the program with the provider and enter its client id (oauth_client_id)</source>
        <translation>Aucun identifiant client OAuth n&apos;est défini : enregistrez le programme auprès du fournisseur et saisissez son identifiant client (oauth_client_id)</translation>
    </message>
    <message>
        <source>The custom OAuth provider needs oauth_authorize_url and oauth_token_url</source>
        <translation>Le fournisseur OAuth personnalisé a besoin de oauth_authorize_url et oauth_token_url</translation>
    </message>
    <message>
        <source>The OAuth endpoint %1 is refused: it must be https (plain http only on 127.0.0.1 or localhost)</source>
        <translation>Le point d&apos;accès OAuth %1 est refusé : il doit être en https (http simple seulement sur 127.0.0.1 ou localhost)</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider no longer accepts this account&apos;s sign-in; sign in again with the browser</source>
        <translation>Connexion requise : le fournisseur n&apos;accepte plus la connexion de ce compte ; reconnectez-vous dans le navigateur</translation>
    </message>
    <message>
        <source>Sign-in needed: this account has not been signed in with the browser yet (or the keyring is locked)</source>
        <translation>Connexion requise : ce compte n&apos;a pas encore été connecté dans le navigateur (ou le trousseau est verrouillé)</translation>
    </message>
    <message>
        <source>The token endpoint granted no access token</source>
        <translation>Le point d&apos;accès des jetons n&apos;a accordé aucun jeton d&apos;accès</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider refused the stored sign-in (%1); sign in again with the browser</source>
        <translation>Connexion requise : le fournisseur a refusé la connexion enregistrée (%1) ; reconnectez-vous dans le navigateur</translation>
    </message>
    <message>
        <source>The access token could not be refreshed: %1</source>
        <translation>Le jeton d&apos;accès n&apos;a pas pu être renouvelé : %1</translation>
    </message>
    <message>
        <source>The mail password could not be kept in the keyring: %1. It is kept only until the program ends.</source>
        <translation>Le mot de passe du courrier n&apos;a pas pu être conservé dans le trousseau : %1. Il n&apos;est gardé que jusqu&apos;à la fin du programme.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a protocol setting (pop3 or imap)</source>
        <translation>&apos;%1&apos; n&apos;est pas un réglage de protocole (pop3 ou imap)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IMAP reject setting (move or delete)</source>
        <translation>&apos;%1&apos; n&apos;est pas un réglage IMAP du courrier refusé (move ou delete)</translation>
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
    <name>DesktopNotifier</name>
    <message>
        <source>Show Sealgate</source>
        <translation>Afficher Sealgate</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>the copy is too large to be written out</source>
        <translation>la copie est trop grande pour être écrite</translation>
    </message>
    <message>
        <source>cannot create the data directory: not a directory</source>
        <translation>impossible de créer le répertoire de données : ce n&apos;est pas un répertoire</translation>
    </message>
    <message>
        <source>cannot create: %1</source>
        <translation>création impossible : %1</translation>
    </message>
    <message>
        <source>not saved: the file was not loaded (%1), so it is left untouched</source>
        <translation>non enregistré : le fichier n&apos;a pas été chargé (%1), il reste donc intact</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>not a copy in the Deleted Mail folder</source>
        <translation>ce n&apos;est pas une copie du dossier des messages supprimés</translation>
    </message>
    <message>
        <source>it is a symbolic link; the log is never written through one</source>
        <translation>c&apos;est un lien symbolique ; le journal n&apos;est jamais écrit à travers un tel lien</translation>
    </message>
    <message>
        <source>cannot create: %1 (it is the program&apos;s data file %2)</source>
        <translation>création impossible : %1 (c&apos;est le fichier de données %2 du programme)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation>écriture impossible</translation>
    </message>
    <message>
        <source>%1 (the directory cannot take a new file, so the file was left as it was)</source>
        <translation>%1 (le répertoire ne peut pas recevoir de nouveau fichier, le fichier est donc resté tel quel)</translation>
    </message>
    <message>
        <source>cannot reserve room for the new content</source>
        <translation>impossible de réserver la place du nouveau contenu</translation>
    </message>
    <message>
        <source>cannot close</source>
        <translation>fermeture impossible</translation>
    </message>
    <message>
        <source>cannot create</source>
        <translation>création impossible</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>ouverture impossible</translation>
    </message>
    <message>
        <source>cannot read: not a regular file (%1)</source>
        <translation>lecture impossible : ce n&apos;est pas un fichier ordinaire (%1)</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>lecture impossible</translation>
    </message>
    <message>
        <source>%1 (the file is read-only)</source>
        <translation>%1 (le fichier est en lecture seule)</translation>
    </message>
    <message>
        <source>cannot replace</source>
        <translation>remplacement impossible</translation>
    </message>
</context>
<context>
    <name>MailErrors</name>
    <message>
        <source>The server &quot;%1&quot; has port &quot;%2&quot;; a port is a number from 1 to 65535</source>
        <translation>Le serveur « %1 » a le port « %2 » ; un port est un nombre de 1 à 65535</translation>
    </message>
    <message>
        <source>The server &quot;%1&quot; lacks the ] that ends its address</source>
        <translation>Il manque au serveur « %1 » le ] qui termine son adresse</translation>
    </message>
    <message>
        <source>The server &quot;%1&quot; has text after its address; write [address]:port</source>
        <translation>Le serveur « %1 » a du texte après son adresse ; écrivez [adresse]:port</translation>
    </message>
    <message>
        <source>No mail server is given; enter its name, e.g. pop.example.com</source>
        <translation>Aucun serveur de courrier n&apos;est indiqué ; saisissez son nom, par ex. pop.example.com</translation>
    </message>
    <message>
        <source>The server sent an empty IMAP response</source>
        <translation>Le serveur a envoyé une réponse IMAP vide</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>Le serveur a fermé la connexion</translation>
    </message>
    <message>
        <source>The user id contains a line break or NUL character; nothing was sent to the server</source>
        <translation>L&apos;identifiant contient un saut de ligne ou un caractère NUL ; rien n&apos;a été envoyé au serveur</translation>
    </message>
    <message>
        <source>The password contains a line break or NUL character; nothing was sent to the server</source>
        <translation>Le mot de passe contient un saut de ligne ou un caractère NUL ; rien n&apos;a été envoyé au serveur</translation>
    </message>
    <message>
        <source>The server ended the session: %1</source>
        <translation>Le serveur a mis fin à la session : %1</translation>
    </message>
    <message>
        <source>The server refused CAPABILITY: %1</source>
        <translation>Le serveur a refusé CAPABILITY : %1</translation>
    </message>
    <message>
        <source>The server offers no OAuth 2.0 sign-in (XOAUTH2 or OAUTHBEARER); the access token was not sent</source>
        <translation>Le serveur ne propose aucune connexion OAuth 2.0 (XOAUTH2 ou OAUTHBEARER) ; le jeton d&apos;accès n&apos;a pas été envoyé</translation>
    </message>
    <message>
        <source>The server allows no login on this connection without TLS; choose SSL/TLS or STARTTLS. The password was not sent</source>
        <translation>Le serveur n&apos;autorise aucune connexion sans TLS sur cette liaison ; choisissez SSL/TLS ou STARTTLS. Le mot de passe n&apos;a pas été envoyé</translation>
    </message>
    <message>
        <source>The server refused the login: %1</source>
        <translation>Le serveur a refusé la connexion : %1</translation>
    </message>
    <message>
        <source>%1; the session was closed without sending anything more</source>
        <translation>%1 ; la session a été fermée sans rien envoyer de plus</translation>
    </message>
    <message>
        <source>%1; the session was closed</source>
        <translation>%1 ; la session a été fermée</translation>
    </message>
    <message>
        <source>The server refused the sign-in (%1): %2</source>
        <translation>Le serveur a refusé la connexion (%1) : %2</translation>
    </message>
    <message>
        <source>The server refused the sign-in (%1): %2: %3</source>
        <translation>Le serveur a refusé la connexion (%1) : %2 : %3</translation>
    </message>
    <message>
        <source>The server accepted a sign-in it had refused</source>
        <translation>Le serveur a accepté une connexion qu&apos;il avait refusée</translation>
    </message>
    <message>
        <source>The server sent another challenge after the sign-in was refused</source>
        <translation>Le serveur a envoyé un autre défi après le refus de la connexion</translation>
    </message>
    <message>
        <source>The server sent a %1 challenge before the client&apos;s first message</source>
        <translation>Le serveur a envoyé un défi %1 avant le premier message du client</translation>
    </message>
    <message>
        <source>The server&apos;s %1 challenge is not base64</source>
        <translation>Le défi %1 du serveur n&apos;est pas en base64</translation>
    </message>
    <message>
        <source>The server&apos;s greeting &quot;%1&quot; is not IMAP; the session was closed</source>
        <translation>L&apos;accueil « %1 » du serveur n&apos;est pas de l&apos;IMAP ; la session a été fermée</translation>
    </message>
    <message>
        <source>The server logged in before STARTTLS could protect the session; nothing was sent</source>
        <translation>Le serveur a ouvert la session avant que STARTTLS ne puisse la protéger ; rien n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>The server does not offer STARTTLS; the password was not sent</source>
        <translation>Le serveur ne propose pas STARTTLS ; le mot de passe n&apos;a pas été envoyé</translation>
    </message>
    <message>
        <source>The server closed the connection after STARTTLS; nothing more was sent</source>
        <translation>Le serveur a fermé la connexion après STARTTLS ; rien de plus n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>The server refused STARTTLS (&quot;%1&quot;); nothing more was sent</source>
        <translation>Le serveur a refusé STARTTLS (« %1 ») ; rien de plus n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>The server refused to move messages to &quot;%1&quot;: %2</source>
        <translation>Le serveur a refusé de déplacer des messages vers « %1 » : %2</translation>
    </message>
    <message>
        <source>The server refused to copy messages to &quot;%1&quot;: %2</source>
        <translation>Le serveur a refusé de copier des messages vers « %1 » : %2</translation>
    </message>
    <message>
        <source>%1 minute</source>
        <translation>%1 minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>%1 second</source>
        <translation>%1 seconde</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 secondes</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>The mail session was cancelled</source>
        <translation>La session de courrier a été annulée</translation>
    </message>
    <message>
        <source>The mail session did not end within %1; it was closed without committing anything</source>
        <translation>La session de courrier ne s&apos;est pas terminée en %1 ; elle a été fermée sans rien valider</translation>
    </message>
    <message>
        <source>The server did not complete its reply within %1</source>
        <translation>Le serveur n&apos;a pas terminé sa réponse en %1</translation>
    </message>
    <message>
        <source>Waiting for the server failed: %1</source>
        <translation>L&apos;attente du serveur a échoué : %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t resolve hostname %1</source>
        <translation>Impossible de résoudre le nom d&apos;hôte %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 port %2 (%3)</source>
        <translation>Connexion impossible à %1 port %2 (%3)</translation>
    </message>
    <message>
        <source>The server sent a line longer than %1 KiB</source>
        <translation>Le serveur a envoyé une ligne de plus de %1 Kio</translation>
    </message>
    <message>
        <source>TLS cannot start: the connection is closed</source>
        <translation>TLS ne peut pas démarrer : la connexion est fermée</translation>
    </message>
    <message>
        <source>The server sent data before the TLS handshake; the connection was closed and nothing more was sent</source>
        <translation>Le serveur a envoyé des données avant la négociation TLS ; la connexion a été fermée et rien de plus n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>TLS cannot start</source>
        <translation>TLS ne peut pas démarrer</translation>
    </message>
    <message>
        <source>The system&apos;s trusted certificates cannot be read</source>
        <translation>Les certificats de confiance du système ne peuvent pas être lus</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 failed: the server closed the connection</source>
        <translation>La négociation TLS avec %1 a échoué : le serveur a fermé la connexion</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 failed</source>
        <translation>La négociation TLS avec %1 a échoué</translation>
    </message>
    <message>
        <source>The server %1 sent no certificate</source>
        <translation>Le serveur %1 n&apos;a envoyé aucun certificat</translation>
    </message>
    <message>
        <source>The certificate of %1 has changed since you trusted it. Trusted: %2; presented now: %3. Check with the server&apos;s administrator before you trust the new one.</source>
        <translation>Le certificat de %1 a changé depuis que vous lui avez fait confiance. Approuvé : %2 ; présenté maintenant : %3. Vérifiez auprès de l&apos;administrateur du serveur avant de faire confiance au nouveau.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted (%2). Its SHA-256 fingerprint is %3. If you know this is your server&apos;s certificate, choose &quot;Trust this certificate&quot; to accept it from now on.</source>
        <translation>Le certificat de %1 n&apos;est pas approuvé (%2). Son empreinte SHA-256 est %3. Si vous savez que c&apos;est le certificat de votre serveur, choisissez « Faire confiance à ce certificat » pour l&apos;accepter désormais.</translation>
    </message>
    <message>
        <source>%1; the session was closed without QUIT</source>
        <translation>%1 ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The access token contains a line break or NUL character; nothing was sent to the server</source>
        <translation>Le jeton d&apos;accès contient un saut de ligne ou un caractère NUL ; rien n&apos;a été envoyé au serveur</translation>
    </message>
    <message>
        <source>The server&apos;s reply &quot;%1&quot; is neither +OK nor -ERR; the session was closed without QUIT</source>
        <translation>La réponse « %1 » du serveur n&apos;est ni +OK ni -ERR ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server sent &quot;%1&quot; %2, where no reply was due; the session was out of step and was closed without QUIT</source>
        <translation>Le serveur a envoyé « %1 » %2, alors qu&apos;aucune réponse n&apos;était attendue ; la session était désynchronisée et a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>before a command went out</source>
        <translation>avant l&apos;envoi d&apos;une commande</translation>
    </message>
    <message>
        <source>The server&apos;s reply was too large (%1); the session was closed without QUIT</source>
        <translation>La réponse du serveur était trop grande (%1) ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s listing line &quot;%1&quot; is not a message number and size; the session was closed without QUIT</source>
        <translation>La ligne de liste « %1 » du serveur n&apos;est pas un numéro de message et une taille ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s listing numbers message %1 after message %2; the session was closed without QUIT</source>
        <translation>La liste du serveur numérote le message %1 après le message %2 ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s listing holds more than %1 messages; the session was closed without QUIT</source>
        <translation>La liste du serveur contient plus de %1 messages ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s unique-id line &quot;%1&quot; is not a message number and id; the session was closed without QUIT</source>
        <translation>La ligne d&apos;identifiant « %1 » du serveur n&apos;est pas un numéro de message et un identifiant ; la session a été fermée sans QUIT</translation>
    </message>
    <message>
        <source>The server refused STLS (&quot;%1&quot;); nothing more was sent</source>
        <translation>Le serveur a refusé STLS (« %1 ») ; rien de plus n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>The server closed the connection after STLS; nothing more was sent</source>
        <translation>Le serveur a fermé la connexion après STLS ; rien de plus n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>The server&apos;s reply &quot;%1&quot; to AUTH is neither +OK, -ERR nor a challenge</source>
        <translation>La réponse « %1 » du serveur à AUTH n&apos;est ni +OK, ni -ERR, ni un défi</translation>
    </message>
    <message>
        <source>before the next command went out</source>
        <translation>avant l&apos;envoi de la commande suivante</translation>
    </message>
    <message>
        <source>after the last reply that was asked for</source>
        <translation>après la dernière réponse demandée</translation>
    </message>
    <message>
        <source>The server sent a reply where no reply was due; the session was out of step and ended without QUIT</source>
        <translation>Le serveur a envoyé une réponse alors qu&apos;aucune n&apos;était attendue ; la session était désynchronisée et s&apos;est terminée sans QUIT</translation>
    </message>
    <message>
        <source>The server&apos;s +OK to QUIT was not followed by the end of the connection; the session may have been out of step</source>
        <translation>Le +OK du serveur à QUIT n&apos;a pas été suivi de la fin de la connexion ; la session était peut-être désynchronisée</translation>
    </message>
    <message>
        <source>The server did not answer QUIT</source>
        <translation>Le serveur n&apos;a pas répondu à QUIT</translation>
    </message>
    <message>
        <source>The server refused to open the folder &quot;%1&quot;: %2</source>
        <translation>Le serveur a refusé d&apos;ouvrir le dossier « %1 » : %2</translation>
    </message>
    <message>
        <source>The server gave no UIDVALIDITY for the folder &quot;%1&quot;; nothing was done in it</source>
        <translation>Le serveur n&apos;a donné aucune UIDVALIDITY pour le dossier « %1 » ; rien n&apos;y a été fait</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist and the server refused to create it: %2</source>
        <translation>Le dossier « %1 » n&apos;existe pas et le serveur a refusé de le créer : %2</translation>
    </message>
    <message>
        <source>The server refused to give the headers: %1</source>
        <translation>Le serveur a refusé de donner les en-têtes : %1</translation>
    </message>
    <message>
        <source>The server refused to flag copied messages: %1</source>
        <translation>Le serveur a refusé de marquer les messages copiés : %1</translation>
    </message>
    <message>
        <source>The server refused to expunge copied messages: %1</source>
        <translation>Le serveur a refusé d&apos;effacer définitivement les messages copiés : %1</translation>
    </message>
    <message>
        <source>The server refused to flag messages deleted: %1</source>
        <translation>Le serveur a refusé de marquer des messages comme supprimés : %1</translation>
    </message>
    <message>
        <source>The server refused to expunge messages: %1</source>
        <translation>Le serveur a refusé d&apos;effacer définitivement des messages : %1</translation>
    </message>
    <message>
        <source>The SCRAM digest could not be computed</source>
        <translation>L&apos;empreinte SCRAM n&apos;a pas pu être calculée</translation>
    </message>
    <message>
        <source>The SCRAM signature could not be computed</source>
        <translation>La signature SCRAM n&apos;a pas pu être calculée</translation>
    </message>
    <message>
        <source>The SCRAM password key could not be computed</source>
        <translation>La clé SCRAM du mot de passe n&apos;a pas pu être calculée</translation>
    </message>
    <message>
        <source>The system gave no random numbers for the SCRAM nonce</source>
        <translation>Le système n&apos;a fourni aucun nombre aléatoire pour le nonce SCRAM</translation>
    </message>
    <message>
        <source>The server sent a SCRAM challenge after the exchange was complete</source>
        <translation>Le serveur a envoyé un défi SCRAM après la fin de l&apos;échange</translation>
    </message>
    <message>
        <source>The server reported success without proving that it knows the password (no SCRAM server signature)</source>
        <translation>Le serveur a annoncé un succès sans prouver qu&apos;il connaît le mot de passe (pas de signature SCRAM du serveur)</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM message asks for an extension this program does not know</source>
        <translation>Le message SCRAM du serveur demande une extension que ce programme ne connaît pas</translation>
    </message>
    <message>
        <source>The server refused the sign-in (SCRAM error %1)</source>
        <translation>Le serveur a refusé la connexion (erreur SCRAM %1)</translation>
    </message>
    <message>
        <source>The server&apos;s first SCRAM message lacks its nonce, salt or iteration count</source>
        <translation>Le premier message SCRAM du serveur n&apos;a pas de nonce, de sel ou de nombre d&apos;itérations</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM nonce does not continue the client&apos;s</source>
        <translation>Le nonce SCRAM du serveur ne prolonge pas celui du client</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM salt is not base64</source>
        <translation>Le sel SCRAM du serveur n&apos;est pas en base64</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM iteration count is not a number</source>
        <translation>Le nombre d&apos;itérations SCRAM du serveur n&apos;est pas un nombre</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM iteration count %1 is outside %2 to %3</source>
        <translation>Le nombre d&apos;itérations SCRAM %1 du serveur est hors de l&apos;intervalle %2 à %3</translation>
    </message>
    <message>
        <source>The server&apos;s SCRAM signature does not match: it does not know the password, so it is not the real server</source>
        <translation>La signature SCRAM du serveur ne correspond pas : il ne connaît pas le mot de passe, ce n&apos;est donc pas le vrai serveur</translation>
    </message>
    <message>
        <source>The server sent a challenge to PLAIN, which has none</source>
        <translation>Le serveur a envoyé un défi à PLAIN, qui n&apos;en a pas</translation>
    </message>
    <message>
        <source>The server sent a second challenge after refusing the token</source>
        <translation>Le serveur a envoyé un second défi après avoir refusé le jeton</translation>
    </message>
    <message>
        <source>The server refused the access token</source>
        <translation>Le serveur a refusé le jeton d&apos;accès</translation>
    </message>
    <message>
        <source>The server refused the access token (status %1)</source>
        <translation>Le serveur a refusé le jeton d&apos;accès (statut %1)</translation>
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
    <message>
        <source>Sealgate %1 User Authentication System</source>
        <translation>Sealgate %1 – système d&apos;authentification des expéditeurs</translation>
    </message>
    <message>
        <source>Processed Email:</source>
        <translation>Messages traités :</translation>
    </message>
    <message>
        <source>Authorized Stamps:</source>
        <translation>Tampons autorisés :</translation>
    </message>
    <message>
        <source>Trusted Senders:</source>
        <translation>Expéditeurs de confiance :</translation>
    </message>
    <message>
        <source>Trusted Mailing Lists:</source>
        <translation>Listes de diffusion de confiance :</translation>
    </message>
    <message>
        <source>Selected Stamp:</source>
        <translation>Tampon choisi :</translation>
    </message>
    <message>
        <source>UserID:</source>
        <translation>Identifiant :</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Your UserID</source>
        <translation>Votre identifiant</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Your Password</source>
        <translation>Votre mot de passe</translation>
    </message>
    <message>
        <source>Mail Server:</source>
        <translation>Serveur de courrier :</translation>
    </message>
    <message>
        <source>Mail server</source>
        <translation>Serveur de courrier</translation>
    </message>
    <message>
        <source>Your Mail Server</source>
        <translation>Votre serveur de courrier</translation>
    </message>
    <message>
        <source>Timer Setting:</source>
        <translation>Intervalle :</translation>
    </message>
    <message>
        <source>Timer setting</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>Interval between Auto-Filters</source>
        <translation>Temps entre deux filtrages automatiques</translation>
    </message>
    <message>
        <source>Operation:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Mode de fonctionnement</translation>
    </message>
    <message>
        <source>Mode of Operation</source>
        <translation>Mode de fonctionnement</translation>
    </message>
    <message>
        <source>Current time</source>
        <translation>Heure actuelle</translation>
    </message>
    <message>
        <source>Time last filtered</source>
        <translation>Heure du dernier filtrage</translation>
    </message>
    <message>
        <source>Status of the program</source>
        <translation>État du programme</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Number of emails processed</source>
        <translation>Nombre de messages traités</translation>
    </message>
    <message>
        <source>Emails processed</source>
        <translation>Messages traités</translation>
    </message>
    <message>
        <source>Start Auto-Filter</source>
        <translation>Démarrer le filtre automatique</translation>
    </message>
    <message>
        <source>Starts the auto-filter with your timer settings</source>
        <translation>Démarre le filtre automatique avec votre intervalle</translation>
    </message>
    <message>
        <source>Manual Filter</source>
        <translation>Filtrer maintenant</translation>
    </message>
    <message>
        <source>Perform a manual filter</source>
        <translation>Effectuer un filtrage maintenant</translation>
    </message>
    <message>
        <source>GenerateStamp</source>
        <translation>Générer un tampon</translation>
    </message>
    <message>
        <source>Generate an authorized stamp</source>
        <translation>Générer un tampon autorisé</translation>
    </message>
    <message>
        <source>Stop Auto-Filter</source>
        <translation>Arrêter le filtre automatique</translation>
    </message>
    <message>
        <source>Stop the auto-filter</source>
        <translation>Arrêter le filtre automatique</translation>
    </message>
    <message>
        <source>ToolTray</source>
        <translation>Dans la zone de notification</translation>
    </message>
    <message>
        <source>Minimize the application to the tooltray</source>
        <translation>Réduire le programme dans la zone de notification</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Terminate this program</source>
        <translation>Quitter ce programme</translation>
    </message>
    <message>
        <source>Processed email</source>
        <translation>Messages traités</translation>
    </message>
    <message>
        <source>List of messages in the mail server</source>
        <translation>Liste des messages sur le serveur de courrier</translation>
    </message>
    <message>
        <source>Authorized stamps</source>
        <translation>Tampons autorisés</translation>
    </message>
    <message>
        <source>List of authorized stamps that are generated.  Right-click for options</source>
        <translation>Liste des tampons autorisés générés. Clic droit pour les commandes</translation>
    </message>
    <message>
        <source>Trusted senders</source>
        <translation>Expéditeurs de confiance</translation>
    </message>
    <message>
        <source>List of trusted senders (from the FROM: &amp; REPLY-TO: fields).  Right-click for options</source>
        <translation>Liste des expéditeurs de confiance (champs FROM: et REPLY-TO:). Clic droit pour les commandes</translation>
    </message>
    <message>
        <source>Trusted mailing lists</source>
        <translation>Listes de diffusion de confiance</translation>
    </message>
    <message>
        <source>List of trusted mailing lists (from the TO: , CC: &amp; SENDER: fields).  Right-click for options</source>
        <translation>Liste des listes de diffusion de confiance (champs TO:, CC: et SENDER:). Clic droit pour les commandes</translation>
    </message>
    <message>
        <source>Selected stamp</source>
        <translation>Tampon choisi</translation>
    </message>
    <message>
        <source>User-selected stamp from list of authorized stamps</source>
        <translation>Le tampon choisi dans la liste des tampons autorisés</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Open Deleted Mail Folder</source>
        <translation>Ouvrir le dossier des messages supprimés</translation>
    </message>
    <message>
        <source>Open Filter Log</source>
        <translation>Ouvrir le journal de filtrage</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>F&amp;iltre</translation>
    </message>
    <message>
        <source>&amp;Stamp</source>
        <translation>&amp;Tampon</translation>
    </message>
    <message>
        <source>Generate Stamp</source>
        <translation>Générer un tampon</translation>
    </message>
    <message>
        <source>Create Own Stamp</source>
        <translation>Créer son propre tampon</translation>
    </message>
    <message>
        <source>Delete Stamp</source>
        <translation>Supprimer le tampon</translation>
    </message>
    <message>
        <source>Print Current Stamp to file</source>
        <translation>Écrire le tampon choisi dans le fichier</translation>
    </message>
    <message>
        <source>Save Stamp List</source>
        <translation>Enregistrer la liste des tampons</translation>
    </message>
    <message>
        <source>S&amp;enders</source>
        <translation>&amp;Expéditeurs</translation>
    </message>
    <message>
        <source>Add Sender</source>
        <translation>Ajouter un expéditeur</translation>
    </message>
    <message>
        <source>Delete Sender</source>
        <translation>Supprimer l&apos;expéditeur</translation>
    </message>
    <message>
        <source>Save Senders List</source>
        <translation>Enregistrer la liste des expéditeurs</translation>
    </message>
    <message>
        <source>&amp;Mailing List</source>
        <translation>&amp;Listes de diffusion</translation>
    </message>
    <message>
        <source>Add Mailing List</source>
        <translation>Ajouter une liste de diffusion</translation>
    </message>
    <message>
        <source>Delete Mailing List</source>
        <translation>Supprimer la liste de diffusion</translation>
    </message>
    <message>
        <source>Save Mailing List</source>
        <translation>Enregistrer les listes de diffusion</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>User Information</source>
        <translation>Informations utilisateur</translation>
    </message>
    <message>
        <source>Stamp Configuration</source>
        <translation>Configuration des tampons</translation>
    </message>
    <message>
        <source>Start when I log in</source>
        <translation>Démarrer à l&apos;ouverture de session</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Rejected Mail...</source>
        <translation>Courrier rejeté...</translation>
    </message>
    <message>
        <source>Trust Sender %1</source>
        <translation>Faire confiance à l’expéditeur %1</translation>
    </message>
    <message>
        <source>No notification area: the window stays open</source>
        <translation>Pas de zone de notification : la fenêtre reste ouverte</translation>
    </message>
    <message>
        <source>The trusted lists have changes that are not saved.
Save them before quitting?</source>
        <translation>Les listes ont des modifications non enregistrées.
Les enregistrer avant de quitter ?</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>Modifiées : %1</translation>
    </message>
    <message>
        <source>Trust this certificate</source>
        <translation>Faire confiance à ce certificat</translation>
    </message>
    <message>
        <source>Sign-in needed: open User Information, Sign-in, and sign in with the browser again.</source>
        <translation>Connexion requise : ouvrez Informations utilisateur, Connexion, et reconnectez-vous dans le navigateur.</translation>
    </message>
    <message>
        <source>Signs in with the password.</source>
        <translation>Se connecte avec le mot de passe.</translation>
    </message>
    <message>
        <source>Sign-in needed: the provider no longer accepts the last sign-in.</source>
        <translation>Connexion requise : le fournisseur n&apos;accepte plus la dernière connexion.</translation>
    </message>
    <message>
        <source>Signed in as %1.</source>
        <translation>Connecté en tant que %1.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Non connecté.</translation>
    </message>
    <message>
        <source>Switch to Normal</source>
        <translation>Passer en Normal</translation>
    </message>
    <message>
        <source>Keep Read-only</source>
        <translation>Rester en lecture seule</translation>
    </message>
    <message>
        <source>The certificate of %1 has changed since you trusted it.

Trusted: %2
Presented now: %3

Check with the server&apos;s administrator that the certificate was replaced before you trust the new one.</source>
        <translation>Le certificat de %1 a changé depuis que vous lui avez fait confiance.

Approuvé : %2
Présenté maintenant : %3

Vérifiez auprès de l&apos;administrateur du serveur que le certificat a été remplacé avant de faire confiance au nouveau.</translation>
    </message>
    <message>
        <source>Trust the new certificate</source>
        <translation>Faire confiance au nouveau certificat</translation>
    </message>
    <message>
        <source>Judge Old Mail Once...</source>
        <translation>Juger une fois l&apos;ancien courrier...</translation>
    </message>
    <message>
        <source>Judge Old Mail Once</source>
        <translation>Juger une fois l&apos;ancien courrier</translation>
    </message>
    <message>
        <source>There is no mail in %1 to judge.</source>
        <translation>Il n&apos;y a aucun courrier à juger dans %1.</translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1: every one is authorized, so there is nothing to act on.</source>
        <translation>
            <numerusform>Le passage en lecture seule a jugé le %n message de %1 : il est autorisé, il n&apos;y a rien à faire.</numerusform>
            <numerusform>Le passage en lecture seule a jugé les %n messages de %1 : tous sont autorisés, il n&apos;y a rien à faire.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) in %1; %2 of them are not authorized (see the report). Nothing is acted on in Read-only mode: choose Normal in User Information, then Judge Old Mail Once again.</source>
        <translation>
            <numerusform>Le passage en lecture seule a jugé le %n message de %1 ; %2 n&apos;est pas autorisé (voir le rapport). Rien n&apos;est fait en mode lecture seule : choisissez Normal dans les informations utilisateur, puis de nouveau « Juger une fois l&apos;ancien courrier ».</numerusform>
            <numerusform>Le passage en lecture seule a jugé les %n messages de %1 ; %2 ne sont pas autorisés (voir le rapport). Rien n&apos;est fait en mode lecture seule : choisissez Normal dans les informations utilisateur, puis de nouveau « Juger une fois l&apos;ancien courrier ».</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Move them to the junk folder now?</source>
        <translation>
            <numerusform>Le passage en lecture seule a jugé le %n message déjà présent dans %1 ; %2 n&apos;est pas autorisé (voir le rapport). Le déplacer maintenant dans le dossier des indésirables ?</numerusform>
            <numerusform>Le passage en lecture seule a jugé les %n messages déjà présents dans %1 ; %2 ne sont pas autorisés (voir le rapport). Les déplacer maintenant dans le dossier des indésirables ?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Read-only pass judged the %n message(s) already in %1; %2 of them are not authorized (see the report). Delete them from the server now? A copy of each is kept in Deleted Mail.</source>
        <translation>
            <numerusform>Le passage en lecture seule a jugé le %n message déjà présent dans %1 ; %2 n&apos;est pas autorisé (voir le rapport). Le supprimer maintenant du serveur ? Une copie est gardée dans le courrier supprimé.</numerusform>
            <numerusform>Le passage en lecture seule a jugé les %n messages déjà présents dans %1 ; %2 ne sont pas autorisés (voir le rapport). Les supprimer maintenant du serveur ? Une copie de chacun est gardée dans le courrier supprimé.</numerusform>
        </translation>
    </message>
    <message>
        <source>Move Them</source>
        <translation>Les déplacer</translation>
    </message>
    <message>
        <source>Delete Them</source>
        <translation>Les supprimer</translation>
    </message>
    <message>
        <source>Leave Them</source>
        <translation>Les laisser</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Only an IMAP folder keeps old mail apart: a POP3 pass already judges every message waiting on the server.</source>
        <translation>Seul un dossier IMAP garde l&apos;ancien courrier à part : un passage POP3 juge déjà chaque message en attente sur le serveur.</translation>
    </message>
    <message>
        <source>Make room or fix the files&apos; rights, then try again.</source>
        <translation>Libérez de la place ou corrigez les droits des fichiers, puis réessayez.</translation>
    </message>
    <message>
        <source>&amp;Quit Anyway</source>
        <translation>&amp;Quitter quand même</translation>
    </message>
    <message>
        <source>A pass is running; restore the message when it has ended.</source>
        <translation>Un passage est en cours ; restaurez le message quand il sera terminé.</translation>
    </message>
    <message>
        <source>The account is not set up; complete User Information first.</source>
        <translation>Le compte n’est pas configuré ; complétez d’abord les Informations utilisateur.</translation>
    </message>
    <message>
        <source>This message was moved on another account than the one set up now; move it back with your mail program.</source>
        <translation>Ce message a été déplacé sur un autre compte que celui configuré maintenant ; remettez-le en place avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>Restoring from here needs a password sign-in; move the message back from the folder %1 with your mail program.</source>
        <translation>La restauration d’ici demande une connexion par mot de passe ; remettez le message en place depuis le dossier %1 avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a panel&apos;s name, then its text</comment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>To Notification Area</source>
        <translation>Dans la zone de notification</translation>
    </message>
</context>
<context>
    <name>PlatformErrors</name>
    <message>
        <source>The keyring could not be read</source>
        <translation>Le trousseau n&apos;a pas pu être lu</translation>
    </message>
    <message>
        <source>The keyring did not accept the password</source>
        <translation>Le trousseau n&apos;a pas accepté le mot de passe</translation>
    </message>
    <message>
        <source>The keyring could not remove the password</source>
        <translation>Le trousseau n&apos;a pas pu retirer le mot de passe</translation>
    </message>
</context>
<context>
    <name>RejectedMailModel</name>
    <message>
        <source>(cannot be read: %1)</source>
        <translation>(illisible : %1)</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Rejeté</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Objet</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
</context>
<context>
    <name>RejectedMailWindow</name>
    <message>
        <source>Rejected Mail</source>
        <translation>Courrier rejeté</translation>
    </message>
    <message>
        <source>Save Message As</source>
        <translation>Enregistrer le message sous</translation>
    </message>
    <message>
        <source>Mail messages (*.eml)</source>
        <translation>Messages électroniques (*.eml)</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Rechercher :</translation>
    </message>
    <message>
        <source>From or Subject</source>
        <translation>De ou Objet</translation>
    </message>
    <message>
        <source>Trust &amp;Sender</source>
        <translation>Faire confiance à l’&amp;expéditeur</translation>
    </message>
    <message>
        <source>Trust Mailing &amp;List...</source>
        <translation>Faire confiance à la &amp;liste de diffusion...</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Restaurer</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Enregistrer &amp;sous...</translation>
    </message>
    <message>
        <source>&amp;Delete Copy Now</source>
        <translation>&amp;Supprimer la copie maintenant</translation>
    </message>
    <message>
        <source>Attachments (not opened):</source>
        <translation>Pièces jointes (jamais ouvertes) :</translation>
    </message>
    <message>
        <source>The record of seen messages could not be read: %1</source>
        <translation>La liste des messages vus n’a pas pu être lue : %1</translation>
    </message>
    <message>
        <source>Reading the Deleted Mail folder...</source>
        <translation>Lecture du dossier du courrier supprimé...</translation>
    </message>
    <message>
        <source>No copies of deleted mail are kept.</source>
        <translation>Aucune copie de courrier supprimé n’est conservée.</translation>
    </message>
    <message numerus="yes">
        <source>%n kept copy(ies)</source>
        <translation>
            <numerusform>%n copie conservée</numerusform>
            <numerusform>%n copies conservées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n found</source>
        <translation>
            <numerusform>, %n trouvée</numerusform>
            <numerusform>, %n trouvées</numerusform>
        </translation>
    </message>
    <message>
        <source> (reading headers: %1 of %2)</source>
        <translation> (lecture des en-têtes : %1 sur %2)</translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) selected.</source>
        <translation>
            <numerusform>%n message sélectionné.</numerusform>
            <numerusform>%n messages sélectionnés.</numerusform>
        </translation>
    </message>
    <message>
        <source>Reading...</source>
        <translation>Lecture...</translation>
    </message>
    <message>
        <source>This copy cannot be read: %1</source>
        <translation>Cette copie est illisible : %1</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>De :</translation>
    </message>
    <message>
        <source>Reply-To:</source>
        <translation>Répondre à :</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>À :</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Cc :</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Objet :</translation>
    </message>
    <message>
        <source>This copy is not a mail message that can be read; its raw text follows.</source>
        <translation>Cette copie n’est pas un message lisible ; voici son texte brut.</translation>
    </message>
    <message>
        <source>[The rest of the message is not shown.]</source>
        <translation>[La suite du message n’est pas affichée.]</translation>
    </message>
    <message>
        <source>(no name, %1)</source>
        <translation>(sans nom, %1)</translation>
    </message>
    <message>
        <source>The record of seen messages could not be saved: %1</source>
        <translation>La liste des messages vus n’a pas pu être enregistrée : %1</translation>
    </message>
    <message>
        <source>The selected mail names no sender address that can be trusted.</source>
        <translation>Le courrier sélectionné ne nomme aucune adresse d’expéditeur à laquelle faire confiance.</translation>
    </message>
    <message>
        <source>The sender is already trusted.</source>
        <translation>L’expéditeur est déjà de confiance.</translation>
    </message>
    <message numerus="yes">
        <source>%n sender(s) added to the sender list.</source>
        <translation>
            <numerusform>%n expéditeur ajouté à la liste des expéditeurs.</numerusform>
            <numerusform>%n expéditeurs ajoutés à la liste des expéditeurs.</numerusform>
        </translation>
    </message>
    <message>
        <source>The selected mail names no To or Cc address that can be trusted.</source>
        <translation>Le courrier sélectionné ne nomme aucune adresse À ou Cc à laquelle faire confiance.</translation>
    </message>
    <message>
        <source>The mailing list is already trusted.</source>
        <translation>La liste de diffusion est déjà de confiance.</translation>
    </message>
    <message numerus="yes">
        <source>%n mailing list(s) added.</source>
        <translation>
            <numerusform>%n liste de diffusion ajoutée.</numerusform>
            <numerusform>%n listes de diffusion ajoutées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) restored.</source>
        <translation>
            <numerusform>%n message restauré.</numerusform>
            <numerusform>%n messages restaurés.</numerusform>
        </translation>
    </message>
    <message>
        <source>The message was written to %1, but xdg-open could not be started to open it. Install xdg-utils, or open the file with your mail program.</source>
        <translation>Le message a été écrit dans %1, mais xdg-open n’a pas pu être lancé pour l’ouvrir. Installez xdg-utils, ou ouvrez le fichier avec votre logiciel de courrier.</translation>
    </message>
    <message>
        <source>Saved as %1.</source>
        <translation>Enregistré sous %1.</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n kept copy(ies) now? A deleted copy cannot be restored.</source>
        <translation>
            <numerusform>Supprimer maintenant %n copie conservée ? Une copie supprimée ne peut pas être restaurée.</numerusform>
            <numerusform>Supprimer maintenant %n copies conservées ? Une copie supprimée ne peut pas être restaurée.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copy(ies) deleted.</source>
        <translation>
            <numerusform>%n copie supprimée.</numerusform>
            <numerusform>%n copies supprimées.</numerusform>
        </translation>
    </message>
    <message>
        <source>Trust Mailing List</source>
        <translation>Faire confiance à la liste de diffusion</translation>
    </message>
    <message>
        <source>Trust mail sent to:</source>
        <translation>Faire confiance au courrier envoyé à :</translation>
    </message>
    <message>
        <source>The sender is trusted when the running pass has ended.</source>
        <translation>L’expéditeur sera de confiance à la fin du passage en cours.</translation>
    </message>
    <message>
        <source>The mailing list is trusted when the running pass has ended.</source>
        <translation>La liste de diffusion sera de confiance à la fin du passage en cours.</translation>
    </message>
    <message>
        <source>Kept copies of deleted mail</source>
        <translation>Copies conservées du courrier supprimé</translation>
    </message>
    <message>
        <source>Selected message</source>
        <translation>Message sélectionné</translation>
    </message>
    <message>
        <source>Message-ID:</source>
        <translation>Message-ID :</translation>
    </message>
    <message>
        <source>A pass moved this message from the folder %1 into the folder %2 on the server; no copy of it is kept here. Restore moves it back to %1.</source>
        <translation>Un passage a déplacé ce message du dossier %1 vers le dossier %2 sur le serveur ; aucune copie n’en est gardée ici. « Restaurer » le remet dans %1.</translation>
    </message>
    <message>
        <source>The server did not say where in %1 it put the message, so it cannot be restored from here; look for it there with your mail program.</source>
        <translation>Le serveur n’a pas indiqué où il a placé le message dans %1 : il ne peut pas être restauré d’ici ; cherchez-le là avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>This message is in the folder %1 on the server; move it back with your mail program.</source>
        <translation>Ce message se trouve dans le dossier %1 sur le serveur ; remettez-le en place avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>Moving the message back to %1 on the server...</source>
        <translation>Remise du message dans %1 sur le serveur…</translation>
    </message>
    <message>
        <source>The message is back in %1 on the server.</source>
        <translation>Le message est de nouveau dans %1 sur le serveur.</translation>
    </message>
    <message>
        <source>Attachments of the selected message</source>
        <translation>Pièces jointes du message sélectionné</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ReportView</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>SignInDialog</name>
    <message>
        <source>Sign-in</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Google (browser sign-in)</source>
        <translation>Google (connexion dans le navigateur)</translation>
    </message>
    <message>
        <source>Microsoft (browser sign-in)</source>
        <translation>Microsoft (connexion dans le navigateur)</translation>
    </message>
    <message>
        <source>Other provider (browser sign-in)</source>
        <translation>Autre fournisseur (connexion dans le navigateur)</translation>
    </message>
    <message>
        <source>the provider&apos;s own</source>
        <translation>celle du fournisseur</translation>
    </message>
    <message>
        <source>Sign in with browser</source>
        <translation>Se connecter dans le navigateur</translation>
    </message>
    <message>
        <source>Sign in with:</source>
        <translation>Se connecter avec :</translation>
    </message>
    <message>
        <source>Client id:</source>
        <translation>Identifiant client :</translation>
    </message>
    <message>
        <source>Client secret (if any):</source>
        <translation>Secret client (le cas échéant) :</translation>
    </message>
    <message>
        <source>Authorization URL:</source>
        <translation>URL d&apos;autorisation :</translation>
    </message>
    <message>
        <source>Token URL:</source>
        <translation>URL des jetons :</translation>
    </message>
    <message>
        <source>Scope:</source>
        <translation>Portée :</translation>
    </message>
    <message>
        <source>Waiting for the sign-in in the browser...</source>
        <translation>En attente de la connexion dans le navigateur...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>another computer</source>
        <translation>un autre ordinateur</translation>
    </message>
    <message>
        <source>Sealgate is already running with the data folder %1 on %2 (process %3).

Two programs on one data folder would overwrite each other&apos;s lists. Quit the other one first.</source>
        <translation>Sealgate tourne déjà avec le dossier de données %1 sur %2 (processus %3).

Deux programmes sur un même dossier de données écraseraient mutuellement leurs listes. Quittez d&apos;abord l&apos;autre.</translation>
    </message>
</context>
<context>
    <name>StampConfigDialog</name>
    <message>
        <source>Stamp Configuration</source>
        <translation>Configuration des tampons</translation>
    </message>
    <message>
        <source>Stamp Size</source>
        <translation>Longueur du tampon</translation>
    </message>
    <message>
        <source>5 characters</source>
        <translation>5 caractères</translation>
    </message>
    <message>
        <source>6 characters</source>
        <translation>6 caractères</translation>
    </message>
    <message>
        <source>7 characters</source>
        <translation>7 caractères</translation>
    </message>
    <message>
        <source>8 characters</source>
        <translation>8 caractères</translation>
    </message>
    <message>
        <source>Expiry Date</source>
        <translation>Date d&apos;expiration</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Demain</translation>
    </message>
    <message>
        <source>1 Week from Today</source>
        <translation>Dans une semaine</translation>
    </message>
    <message>
        <source>30 Days (1 Month)</source>
        <translation>30 jours (1 mois)</translation>
    </message>
    <message>
        <source>90 Days (3 Months)</source>
        <translation>90 jours (3 mois)</translation>
    </message>
    <message>
        <source>180 Days (6 Months)</source>
        <translation>180 jours (6 mois)</translation>
    </message>
    <message>
        <source>364 Days (1 Year)</source>
        <translation>364 jours (1 an)</translation>
    </message>
    <message>
        <source>Signature File</source>
        <translation>Fichier de signature</translation>
    </message>
    <message>
        <source>Signature file</source>
        <translation>Fichier de signature</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TextEntryDialog</name>
    <message>
        <source>Add Trusted Sender</source>
        <translation>Ajouter un expéditeur de confiance</translation>
    </message>
    <message>
        <source>Sender&apos;s Email Address </source>
        <translation>Adresse électronique de l&apos;expéditeur </translation>
    </message>
    <message>
        <source>Add Mailing List</source>
        <translation>Ajouter une liste de diffusion</translation>
    </message>
    <message>
        <source>Mailing List Address</source>
        <translation>Adresse de la liste de diffusion</translation>
    </message>
    <message>
        <source>Create Own Stamp</source>
        <translation>Créer son propre tampon</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>Tampon</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Manual Filter</source>
        <translation>Filtrer maintenant</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Sealgate User Authentication System</source>
        <translation>Sealgate – système d&apos;authentification des expéditeurs</translation>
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
    <message>
        <source>User Information</source>
        <translation>Informations utilisateur</translation>
    </message>
    <message>
        <source>Enter Your Information:</source>
        <translation>Vos informations :</translation>
    </message>
    <message>
        <source>UserID:</source>
        <translation>Identifiant :</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>POP Server:</source>
        <translation>Serveur POP :</translation>
    </message>
    <message>
        <source>Mail server</source>
        <translation>Serveur de courrier</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sécurité :</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sécurité</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>The password is sent unencrypted.</source>
        <translation>Le mot de passe est envoyé en clair.</translation>
    </message>
    <message>
        <source>Timer Settings:</source>
        <translation>Intervalle :</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>2 Minutes</source>
        <translation>2 minutes</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>15 Minutes</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 minutes</translation>
    </message>
    <message>
        <source>60 Minutes</source>
        <translation>60 minutes</translation>
    </message>
    <message>
        <source>Type of Operation:</source>
        <translation>Mode de fonctionnement :</translation>
    </message>
    <message>
        <source>Normal - Display only rejected headers, delete them from server</source>
        <translation>Normal – afficher seulement les en-têtes rejetés et les supprimer du serveur</translation>
    </message>
    <message>
        <source>Read-only - Display all headers, don&apos;t delete any email</source>
        <translation>Lecture seule – afficher tous les en-têtes, ne supprimer aucun message</translation>
    </message>
    <message>
        <source>Trusted Server Certificate (SHA-256):</source>
        <translation>Certificat de serveur de confiance (SHA-256) :</translation>
    </message>
    <message>
        <source>Trusted server certificate</source>
        <translation>Certificat de serveur de confiance</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Trust this certificate no more (from OK on)</source>
        <translation>Ne plus faire confiance à ce certificat (à partir de OK)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>None: cleared when you press OK.</source>
        <translation>Aucun : effacé quand vous appuyez sur OK.</translation>
    </message>
    <message>
        <source>Sign-in...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Sign in with the password, or in the browser with Google, Microsoft or another provider</source>
        <translation>Se connecter avec le mot de passe, ou dans le navigateur avec Google, Microsoft ou un autre fournisseur</translation>
    </message>
    <message>
        <source>Welcome to Sealgate. Enter the user id, password and server of your mailbox, and how often to look at it. Read-only is chosen: it only reports what Normal would delete, so you can check your lists before any mail is deleted.</source>
        <translation>Bienvenue dans Sealgate. Saisissez l&apos;identifiant, le mot de passe et le serveur de votre boîte aux lettres, et la fréquence de consultation. « Lecture seule » est choisi : ce mode signale seulement ce que le mode Normal supprimerait, pour que vous puissiez vérifier vos listes avant qu&apos;un message ne soit supprimé.</translation>
    </message>
    <message>
        <source>Mailbox:</source>
        <translation>Boîte aux lettres :</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protocole :</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protocole</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Dossier :</translation>
    </message>
    <message>
        <source>IMAP folder filtered</source>
        <translation>Dossier IMAP filtré</translation>
    </message>
    <message>
        <source>Junk folder:</source>
        <translation>Dossier indésirables :</translation>
    </message>
    <message>
        <source>Junk folder for rejected mail</source>
        <translation>Dossier des indésirables pour le courrier refusé</translation>
    </message>
    <message>
        <source>Empty: the folder the server marks as junk, else Junk (created when missing)</source>
        <translation>Vide : le dossier que le serveur marque comme indésirables, sinon Junk (créé s&apos;il manque)</translation>
    </message>
    <message>
        <source>Rejected mail:</source>
        <translation>Courrier refusé :</translation>
    </message>
    <message>
        <source>What Normal mode does with rejected mail</source>
        <translation>Ce que le mode Normal fait du courrier refusé</translation>
    </message>
    <message>
        <source>Move it to the junk folder</source>
        <translation>Le déplacer dans le dossier des indésirables</translation>
    </message>
    <message>
        <source>Delete it (a copy is kept in Deleted Mail)</source>
        <translation>Le supprimer (une copie est gardée dans le courrier supprimé)</translation>
    </message>
    <message>
        <source>Port %1 (the default)</source>
        <translation>Port %1 (par défaut)</translation>
    </message>
    <message>
        <source>Port %1 is a POP3 port; IMAP uses %2</source>
        <translation>Le port %1 est un port POP3 ; IMAP utilise %2</translation>
    </message>
    <message>
        <source>Port %1 is an IMAP port; POP3 uses %2</source>
        <translation>Le port %1 est un port IMAP ; POP3 utilise %2</translation>
    </message>
    <message>
        <source>Port %1, as typed</source>
        <translation>Port %1, tel que saisi</translation>
    </message>
    <message>
        <source>IMAP Server:</source>
        <translation>Serveur IMAP :</translation>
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
    <message>
        <source>Sign-in needed</source>
        <translation>Connexion requise</translation>
    </message>
    <message>
        <source>Compare the certificate in the box that opened with the one your provider publishes before you trust it.</source>
        <translation>Comparez le certificat affiché avec celui que publie votre fournisseur avant de lui faire confiance.</translation>
    </message>
    <message>
        <source>The server refused to log in again, so no message was deleted. The next pass tries again; if this repeats, check the password under Tools &gt; User Information.</source>
        <translation>Le serveur a refusé la nouvelle connexion, aucun message n’a donc été supprimé. Le prochain passage réessaiera ; si cela se répète, vérifiez le mot de passe dans Tools &gt; User Information.</translation>
    </message>
    <message>
        <source>Check the user id, password and security under Tools &gt; User Information.</source>
        <translation>Vérifiez l’identifiant, le mot de passe et la sécurité dans Tools &gt; User Information.</translation>
    </message>
    <message>
        <source>Check the server, its port and the security under Tools &gt; User Information, and the network.</source>
        <translation>Vérifiez le serveur, son port et la sécurité dans Tools &gt; User Information, ainsi que le réseau.</translation>
    </message>
    <message>
        <source>The details are in filter.log (File &gt; Open Filter Log).</source>
        <translation>Les détails sont dans filter.log (File &gt; Open Filter Log).</translation>
    </message>
    <message>
        <source>Sealgate: deletions not sent</source>
        <translation>Sealgate : suppressions non envoyées</translation>
    </message>
    <message>
        <source>Sealgate: the filter pass failed</source>
        <translation>Sealgate : le passage du filtre a échoué</translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n message supprimé, copie gardée dans Deleted Mail</numerusform>
            <numerusform>%n messages supprimés, copies gardées dans Deleted Mail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message deleted</source>
        <translation>
            <numerusform>%n message supprimé</numerusform>
            <numerusform>%n messages supprimés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted, copies kept in Deleted Mail</source>
        <translation>
            <numerusform>%n message supprimé, copie gardée dans Deleted Mail</numerusform>
            <numerusform>%n messages supprimés, copies gardées dans Deleted Mail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages deleted</source>
        <translation>
            <numerusform>%n message supprimé</numerusform>
            <numerusform>%n messages supprimés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message rejected</source>
        <translation>
            <numerusform>%n message refusé</numerusform>
            <numerusform>%n messages refusés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n messages rejected</source>
        <translation>
            <numerusform>%n message refusé</numerusform>
            <numerusform>%n messages refusés</numerusform>
        </translation>
    </message>
    <message>
        <source>The trusted senders and the mailing lists are both empty. In Normal mode every waiting message that carries none of your stamps would be deleted from the server. Switch to Normal all the same?</source>
        <translation>Les expéditeurs de confiance et les listes de diffusion sont vides tous les deux. En mode Normal, chaque message en attente qui ne porte aucun de vos tampons serait supprimé du serveur. Passer quand même en Normal ?</translation>
    </message>
    <message>
        <source>There is no filter log yet: %1 is written at the end of each filter pass.</source>
        <translation>Il n&apos;y a pas encore de journal de filtrage : %1 est écrit à la fin de chaque filtrage.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 – %2</translation>
    </message>
    <message>
        <source>Not set up: enter your mail server under Tools &gt; User Information</source>
        <translation>Non configuré : indiquez votre serveur dans Tools &gt; User Information</translation>
    </message>
    <message>
        <source>Filter pass failed</source>
        <translation>Échec du passage du filtre</translation>
    </message>
    <message>
        <source>Deletions not sent</source>
        <translation>Suppressions non envoyées</translation>
    </message>
    <message>
        <source>Connecting to the server...</source>
        <translation>Connexion au serveur...</translation>
    </message>
    <message>
        <source>Keeping copies... %1 of %2</source>
        <translation>Conservation des copies... %1 sur %2</translation>
    </message>
    <message>
        <source>Deleting... %1 of %2</source>
        <translation>Suppression... %1 sur %2</translation>
    </message>
    <message>
        <source>Moving... %1 of %2</source>
        <translation>Déplacement... %1 sur %2</translation>
    </message>
    <message>
        <source>Finishing...</source>
        <translation>Finalisation...</translation>
    </message>
    <message>
        <source>Every message in %1 is judged, as asked</source>
        <translation>Chaque message de %1 est jugé, comme demandé</translation>
    </message>
    <message>
        <source>The server did not say where new mail in %1 begins (no UIDNEXT); nothing was judged</source>
        <translation>Le serveur n&apos;a pas indiqué où commence le nouveau courrier dans %1 (pas d&apos;UIDNEXT) ; rien n&apos;a été jugé</translation>
    </message>
    <message>
        <source>The folder %1 was replaced on the server (its UIDVALIDITY changed); filtering starts over with the mail that arrives from now on</source>
        <translation>Le dossier %1 a été remplacé sur le serveur (son UIDVALIDITY a changé) ; le filtrage reprend avec le courrier qui arrive à partir de maintenant</translation>
    </message>
    <message>
        <source>First pass on %1: the mail already there is left alone; mail that arrives from now on is judged</source>
        <translation>Premier passage sur %1 : le courrier déjà présent n&apos;est pas touché ; le courrier qui arrive à partir de maintenant est jugé</translation>
    </message>
    <message>
        <source>Waiting for new mail (push)</source>
        <translation>En attente de nouveau courrier (push)</translation>
    </message>
    <message>
        <source>The server announces new mail; a pass follows it</source>
        <translation>Le serveur signale le nouveau courrier ; un passage suit</translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): the server offers no push (IDLE)</source>
        <translation>
            <numerusform>Recherche de nouveau courrier toutes les %n minute : le serveur n&apos;offre pas de push (IDLE)</numerusform>
            <numerusform>Recherche de nouveau courrier toutes les %n minutes : le serveur n&apos;offre pas de push (IDLE)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Checking for new mail every %n minute(s): push stopped (%1)</source>
        <translation>
            <numerusform>Recherche de nouveau courrier toutes les %n minute : push arrêté (%1)</numerusform>
            <numerusform>Recherche de nouveau courrier toutes les %n minutes : push arrêté (%1)</numerusform>
        </translation>
    </message>
    <message>
        <source>the server gave no reason</source>
        <translation>le serveur n’a donné aucune raison</translation>
    </message>
    <message>
        <source>This message cannot be brought back from here: the server did not say where in %1 it put it. Look for it there with your mail program.</source>
        <translation>Ce message ne peut pas être récupéré d’ici : le serveur n’a pas indiqué où il l’a placé dans %1. Cherchez-le là avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>Could not sign in to the server to restore the message: %1. Check the account in User Information and try again.</source>
        <translation>Connexion au serveur impossible pour restaurer le message : %1. Vérifiez le compte dans Informations utilisateur et réessayez.</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened: %2. Nothing was changed.</source>
        <translation>Le dossier %1 n’a pas pu être ouvert : %2. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>The folder %1 was replaced on the server since the message was moved (its UIDVALIDITY changed), so the message cannot be found by its number. Nothing was changed; look for it there with your mail program.</source>
        <translation>Le dossier %1 a été remplacé sur le serveur depuis le déplacement du message (son UIDVALIDITY a changé) : le message est introuvable par son numéro. Rien n’a été modifié ; cherchez-le là avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>Another message than the one moved is in %1 under its number. Nothing was changed.</source>
        <translation>Sous son numéro, %1 contient un autre message que celui qui a été déplacé. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>The message is no longer in %1: another mail program moved or deleted it. Nothing was changed.</source>
        <translation>Le message n’est plus dans %1 : un autre logiciel de messagerie l’a déplacé ou supprimé. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>The message was copied back into %1, but the server did not remove it from %2: %3. Delete it there with your mail program.</source>
        <translation>Le message a été recopié dans %1, mais le serveur ne l’a pas retiré de %2 : %3. Supprimez-le là avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>The connection ended before the server confirmed the move: %1. Look in %2 and %3 with your mail program.</source>
        <translation>La connexion s’est terminée avant que le serveur ne confirme le déplacement : %1. Regardez dans %2 et %3 avec votre logiciel de messagerie.</translation>
    </message>
    <message>
        <source>The server refused to move the message back to %1: %2. Nothing was changed.</source>
        <translation>Le serveur a refusé de remettre le message dans %1 : %2. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>The server did not say which number the message got in %1, so the next pass may judge it again; use Trust Sender to keep mail from this sender.</source>
        <translation>Le serveur n’a pas indiqué le numéro reçu par le message dans %1 : le prochain passage pourrait le juger de nouveau ; choisissez « Faire confiance à l’expéditeur » pour garder le courrier de cet expéditeur.</translation>
    </message>
    <message>
        <source>Where filtering stands could not be saved (%1), so the next pass may judge the message again; use Trust Sender to keep mail from this sender.</source>
        <translation>L’état du filtrage n’a pas pu être enregistré (%1) : le prochain passage pourrait juger le message de nouveau ; choisissez « Faire confiance à l’expéditeur » pour garder le courrier de cet expéditeur.</translation>
    </message>
    <message>
        <source>The message could not be restored: %1. Check in %2 with your mail program whether it moved.</source>
        <translation>Le message n’a pas pu être restauré : %1. Vérifiez dans %2 avec votre logiciel de messagerie s’il a été déplacé.</translation>
    </message>
    <message>
        <source>These lists could not be saved, so their changes would be lost:</source>
        <translation>Ces listes n&apos;ont pas pu être enregistrées, leurs modifications seraient perdues :</translation>
    </message>
    <message>
        <source>Deletions were not made: %1</source>
        <translation>Aucune suppression n&apos;a été faite : %1</translation>
    </message>
</context>
</TS>
