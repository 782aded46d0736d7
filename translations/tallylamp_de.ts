<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LogicTexts</name>
    <message>
        <source>gap</source>
        <translation>Lücke</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>not checked yet</source>
        <translation>noch nicht geprüft</translation>
    </message>
    <message>
        <source>answering</source>
        <translation>antwortet</translation>
    </message>
    <message>
        <source>not answering</source>
        <translation>antwortet nicht</translation>
    </message>
    <message>
        <source>low on disk space</source>
        <translation>wenig Speicherplatz</translation>
    </message>
    <message>
        <source>New Release Notification</source>
        <translation>Benachrichtigung über neue Versionen</translation>
    </message>
    <message>
        <source>Show Message Box on Device Failure</source>
        <translation>Meldung bei Geräteausfall anzeigen</translation>
    </message>
    <message>
        <source>Show Message Box on Low Disk Space</source>
        <translation>Meldung bei wenig Speicherplatz anzeigen</translation>
    </message>
    <message>
        <source>Show Message Box when all Devices are OK</source>
        <translation>Meldung anzeigen, wenn alle Geräte in Ordnung sind</translation>
    </message>
    <message>
        <source>Run File on Device Failure</source>
        <translation>Datei bei Geräteausfall ausführen</translation>
    </message>
    <message>
        <source>Run File on Low Disk Space</source>
        <translation>Datei bei wenig Speicherplatz ausführen</translation>
    </message>
    <message>
        <source>Run File after Device Reboot</source>
        <translation>Datei nach Geräteneustart ausführen</translation>
    </message>
    <message>
        <source>Print on Device Failure</source>
        <translation>Bei Geräteausfall drucken</translation>
    </message>
    <message>
        <source>Print on Low Disk Space</source>
        <translation>Bei wenig Speicherplatz drucken</translation>
    </message>
    <message>
        <source>Print After Device Reboot</source>
        <translation>Nach Geräteneustart drucken</translation>
    </message>
    <message>
        <source>Send E-Mail Notification on Failure</source>
        <translation>E-Mail-Benachrichtigung bei Ausfall senden</translation>
    </message>
    <message>
        <source>Send E-Mail Notification on Low Disk Space</source>
        <translation>E-Mail-Benachrichtigung bei wenig Speicherplatz senden</translation>
    </message>
    <message>
        <source>Send E-Mail After Device Reboot</source>
        <translation>E-Mail nach Geräteneustart senden</translation>
    </message>
    <message>
        <source>Send SMS Notification on Low Disk Space</source>
        <translation>SMS-Benachrichtigung bei wenig Speicherplatz senden</translation>
    </message>
    <message>
        <source>Send SMS Notification on Failure</source>
        <translation>SMS-Benachrichtigung bei Ausfall senden</translation>
    </message>
    <message>
        <source>Off-Line Message:</source>
        <translation>Offline-Meldung:</translation>
    </message>
    <message>
        <source>Disk Message:</source>
        <translation>Speicher-Meldung:</translation>
    </message>
    <message>
        <source>On-Line Message:</source>
        <translation>Online-Meldung:</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Parameter:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>Failure:</source>
        <translation>Ausfall:</translation>
    </message>
    <message>
        <source>Low Space:</source>
        <translation>Wenig Speicher:</translation>
    </message>
    <message>
        <source>Address(s):</source>
        <translation>Adresse(n):</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Tel Numbers(s):</source>
        <translation>Telefonnummer(n):</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Message Notification</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Run File</source>
        <translation>Datei ausführen</translation>
    </message>
    <message>
        <source>Audio Alert</source>
        <translation>Tonalarm</translation>
    </message>
    <message>
        <source>Print Report</source>
        <translation>Bericht drucken</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Skins</source>
        <translation>Designs</translation>
    </message>
    <message>
        <source>No Audio Alert</source>
        <translation>Kein Tonalarm</translation>
    </message>
    <message>
        <source>Play Alert Once</source>
        <translation>Alarm einmal abspielen</translation>
    </message>
    <message>
        <source>Play Alert Every Minute</source>
        <translation>Alarm jede Minute abspielen</translation>
    </message>
    <message>
        <source>Constant Audio Alert</source>
        <translation>Dauerhafter Tonalarm</translation>
    </message>
    <message>
        <source>Unable to detect a suitable web browser!</source>
        <translation>Kein geeigneter Webbrowser gefunden!</translation>
    </message>
    <message>
        <source>Error in INI file!<byte value="xd"/>
Expected version 2.00 or above.</source>
        <translation>Fehler in der INI-Datei!<byte value="xd"/>
Erwartet wird Version 2.00 oder neuer.</translation>
    </message>
    <message>
        <source>Can not find INI file!<byte value="xd"/>
To create a new INI file, you must first save your default settings.</source>
        <translation>INI-Datei nicht gefunden!<byte value="xd"/>
Um eine neue INI-Datei anzulegen, speichern Sie zuerst Ihre Standardeinstellungen.</translation>
    </message>
    <message>
        <source>Do you wish to save changes now?</source>
        <translation>Möchten Sie die Änderungen jetzt speichern?</translation>
    </message>
    <message>
        <source>The SMS password can only hold the characters 0 to 9, A to Z, a to y and : ; &lt; = &gt; ? @ [ \ ] ^ _ `<byte value="xd"/>
The settings file could not give any other character back. Please enter another password.</source>
        <translation>Das SMS-Passwort darf nur die Zeichen 0 bis 9, A bis Z, a bis y und : ; &lt; = &gt; ? @ [ \ ] ^ _ ` enthalten.<byte value="xd"/>
Andere Zeichen könnte die Einstellungsdatei nicht zurückgeben. Bitte geben Sie ein anderes Passwort ein.</translation>
    </message>
    <message>
        <source>A test e-mail cannot be sent: no gateway is connected.</source>
        <translation>Es kann keine Test-E-Mail gesendet werden: kein Gateway verbunden.</translation>
    </message>
    <message>
        <source>A test SMS cannot be sent: no gateway is connected.</source>
        <translation>Es kann keine Test-SMS gesendet werden: kein Gateway verbunden.</translation>
    </message>
    <message>
        <source>Unable to start web browser!</source>
        <translation>Der Webbrowser kann nicht gestartet werden!</translation>
    </message>
    <message>
        <source>No Skins Found!<byte value="xd"/>
Please contact your administrator.</source>
        <translation>Keine Designs gefunden!<byte value="xd"/>
Bitte wenden Sie sich an Ihren Administrator.</translation>
    </message>
    <message>
        <source>The device list is full.<byte value="xd"/>
The toolbar shows at most 999 devices and gaps; delete an entry before adding another.</source>
        <translation>Die Geräteliste ist voll.<byte value="xd"/>
Die Leiste zeigt höchstens 999 Geräte und Lücken; löschen Sie einen Eintrag, bevor Sie einen weiteren hinzufügen.</translation>
    </message>
    <message>
        <source>Please enter a DeviceName.<byte value="xd"/>
The device list ends at the first row without a name, so the devices below it would be lost. For an empty line between devices use &quot;Add Gap&quot;.</source>
        <translation>Bitte geben Sie einen Gerätenamen ein.<byte value="xd"/>
Die Geräteliste endet in der ersten Zeile ohne Namen; die Geräte darunter gingen verloren. Für eine Leerzeile zwischen Geräten verwenden Sie &quot;Lücke hinzufügen&quot;.</translation>
    </message>
    <message>
        <source>Are you sure you wish to reboot these machines now?</source>
        <translation>Sollen diese Geräte wirklich jetzt neu gestartet werden?</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Alarmed</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Space Check</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Rebootable</source>
        <translation>Neustart erlaubt</translation>
    </message>
    <message>
        <source>RebootTimes</source>
        <translation>Neustartzeit</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Edit Device</source>
        <translation>Gerät bearbeiten</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thr</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>New release now available!</source>
        <translation>Neue Version verfügbar!</translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation>UNBEKANNT</translation>
    </message>
    <message>
        <source>:CHECKING:</source>
        <translation>:PRÜFUNG:</translation>
    </message>
    <message>
        <source>Refuses SMS passwords that cannot be stored.</source>
        <translation>Lehnt SMS-Passwörter ab, die nicht gespeichert werden können.</translation>
    </message>
    <message>
        <source>Device Editor holds at most 999 entries.</source>
        <translation>Die Geräteliste fasst höchstens 999 Einträge.</translation>
    </message>
    <message>
        <source>Help opens in the default web browser.</source>
        <translation>Die Hilfe öffnet sich im Standard-Webbrowser.</translation>
    </message>
    <message>
        <source>Skins install from zip archives.</source>
        <translation>Designs werden aus Zip-Archiven installiert.</translation>
    </message>
    <message>
        <source>Skin preview on the Skins page.</source>
        <translation>Designvorschau auf der Seite Designs.</translation>
    </message>
    <message>
        <source>SideBar stays on screen after a resize.</source>
        <translation>Die Leiste bleibt nach einer Größenänderung auf dem Bildschirm.</translation>
    </message>
    <message>
        <source>Added Ping Interval and Threshold.</source>
        <translation>Ping-Intervall und Schwelle hinzugefügt.</translation>
    </message>
    <message>
        <source>New Release Notification.</source>
        <translation>Hinweis auf neue Versionen.</translation>
    </message>
    <message>
        <source>Consecutive failures before sending SMS.</source>
        <translation>Aufeinanderfolgende Ausfälle vor dem SMS-Versand.</translation>
    </message>
    <message>
        <source>Scheduled reboots on chosen weekdays.</source>
        <translation>Geplante Neustarts an gewählten Wochentagen.</translation>
    </message>
    <message>
        <source>Quiet period after a device reboot.</source>
        <translation>Ruhezeit nach einem Geräteneustart.</translation>
    </message>
    <message>
        <source>Print, run file and e-mail after reboots.</source>
        <translation>Drucken, Datei ausführen und E-Mail nach Neustarts.</translation>
    </message>
    <message>
        <source>One settings file beside the program.</source>
        <translation>Eine Einstellungsdatei neben dem Programm.</translation>
    </message>
    <message>
        <source>Gaps between devices on the SideBar.</source>
        <translation>Lücken zwischen Geräten auf der Leiste.</translation>
    </message>
    <message>
        <source>Horizontal SideBar.</source>
        <translation>Waagerechte Leiste.</translation>
    </message>
    <message>
        <source>SMS notification through the gateway.</source>
        <translation>SMS-Benachrichtigung über das Gateway.</translation>
    </message>
    <message>
        <source>Several e-mail recipients, separated by ;</source>
        <translation>Mehrere E-Mail-Empfänger, getrennt durch ;</translation>
    </message>
    <message>
        <source>E-mail notification through the gateway.</source>
        <translation>E-Mail-Benachrichtigung über das Gateway.</translation>
    </message>
    <message>
        <source>Disk space checking of network shares.</source>
        <translation>Prüfung des Speicherplatzes von Netzwerkfreigaben.</translation>
    </message>
    <message>
        <source>Device tip shows total and free space.</source>
        <translation>Der Gerätetipp zeigt gesamten und freien Speicher.</translation>
    </message>
    <message>
        <source>Printed status report.</source>
        <translation>Gedruckter Statusbericht.</translation>
    </message>
    <message>
        <source>Run a file on device failure.</source>
        <translation>Datei bei Geräteausfall ausführen.</translation>
    </message>
    <message>
        <source>Audio alerts: once, every minute, constant.</source>
        <translation>Tonalarme: einmal, jede Minute, dauernd.</translation>
    </message>
    <message>
        <source>Message boxes on failure and recovery.</source>
        <translation>Meldungsfenster bei Ausfall und Wiederkehr.</translation>
    </message>
    <message>
        <source>Lock SideBar.</source>
        <translation>Leiste sperren.</translation>
    </message>
    <message>
        <source>Initial build</source>
        <translation>Erste Version</translation>
    </message>
    <message>
        <source>%1 gb free</source>
        <translation>%1 GB frei</translation>
    </message>
    <message>
        <source>%1 mb free</source>
        <translation>%1 MB frei</translation>
    </message>
    <message>
        <source>%1 kb free</source>
        <translation>%1 KB frei</translation>
    </message>
    <message>
        <source>%1 bytes free</source>
        <translation>%1 Byte frei</translation>
    </message>
    <message>
        <source>rtt min/avg/max %1 ms, loss %2 %</source>
        <translation>Antwortzeit min/mittel/max %1 ms, Verlust %2 %</translation>
    </message>
    <message>
        <source>Total Items: %1</source>
        <translation>Einträge gesamt: %1</translation>
    </message>
    <message>
        <source>%1 has now been released!
<byte value="xd"/>
<byte value="xd"/>%2</source>
        <translation>%1 ist jetzt erschienen!
<byte value="xd"/>
<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>Unable to detect a suitable web browser!
<byte value="xd"/>
<byte value="xd"/>Please visit %1 from your default web browser.</source>
        <translation>Es wurde kein geeigneter Webbrowser gefunden!
<byte value="xd"/>
<byte value="xd"/>Bitte besuchen Sie %1 mit Ihrem Standard-Webbrowser.</translation>
    </message>
    <message>
        <source>Multiple skins have now been installed!</source>
        <translation>Mehrere Designs wurden jetzt installiert!</translation>
    </message>
    <message>
        <source>The settings file lists %1 devices and gaps.<byte value="xd"/>
Only the first %2 are shown and checked; the others are kept in the file.</source>
        <translation>Die Einstellungsdatei enthält %1 Geräte und Lücken.<byte value="xd"/>
Nur die ersten %2 werden angezeigt und geprüft; die übrigen bleiben in der Datei.</translation>
    </message>
    <message>
        <source>The settings could not be saved.<byte value="xd"/>
%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The settings file holds more than this program could read: %1.<byte value="xd"/>
Saving replaces the whole file with the settings in use now.<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Die Einstellungsdatei enthält mehr, als dieses Programm lesen konnte: %1.<byte value="xd"/>
Speichern ersetzt die ganze Datei durch die jetzt verwendeten Einstellungen.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The skin archive %1 was not installed:<byte value="xd"/>
%2.</source>
        <translation>Das Designarchiv %1 wurde nicht installiert:<byte value="xd"/>
%2.</translation>
    </message>
    <message>
        <source>%1 skin has been installed!</source>
        <translation>Das Design %1 wurde installiert!</translation>
    </message>
    <message>
        <source>unreachable behind a failed device</source>
        <translation>unerreichbar hinter einem ausgefallenen Gerät</translation>
    </message>
    <message>
        <source>in maintenance</source>
        <translation>in Wartung</translation>
    </message>
    <message>
        <source>acknowledged</source>
        <translation>bestätigt</translation>
    </message>
    <message>
        <source>Acknowledge</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Maintenance for 1 h</source>
        <translation>Wartung für 1 h</translation>
    </message>
    <message>
        <source>Maintenance for 4 h</source>
        <translation>Wartung für 4 h</translation>
    </message>
    <message>
        <source>Maintenance until tomorrow 08:00</source>
        <translation>Wartung bis morgen 08:00</translation>
    </message>
    <message>
        <source>Via</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>The maintenance window would end before it begins.<byte value="xd"/>
Please choose a later end.</source>
        <translation>Das Wartungsfenster würde enden, bevor es beginnt.<byte value="xd"/>
Bitte wählen Sie ein späteres Ende.</translation>
    </message>
    <message>
        <source>unreachable through %1</source>
        <translation>unerreichbar über %1</translation>
    </message>
    <message>
        <source>maintenance until %1</source>
        <translation>Wartung bis %1</translation>
    </message>
    <message>
        <source>acknowledged at %1</source>
        <translation>bestätigt am %1</translation>
    </message>
    <message>
        <source>This Via choice is refused: %1.<byte value="xd"/>
A device is reached through one other device at most, and never through itself.</source>
        <translation>Diese Wahl für „Über“ wird abgelehnt: %1.<byte value="xd"/>
Ein Gerät wird über höchstens ein anderes Gerät erreicht und nie über sich selbst.</translation>
    </message>
    <message>
        <source>%1 is already reached through %2</source>
        <translation>%1 wird schon über %2 erreicht</translation>
    </message>
    <message>
        <source>a loop: %1</source>
        <translation>eine Schleife: %1</translation>
    </message>
</context>
<context>
    <name>TileAccessible</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A tile&apos;s spoken name: the device, then what its tile shows.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A tile&apos;s state, then the mark it shows: &quot;not answering, acknowledged&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>tally::AboutWindow</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Network device monitor</source>
        <translation>Netzwerkgeräte-Monitor</translation>
    </message>
    <message>
        <source>Version 2</source>
        <translation>Version 2</translation>
    </message>
    <message>
        <source>Click anywhere to close</source>
        <translation>Zum Schließen irgendwo klicken</translation>
    </message>
</context>
<context>
    <name>tally::DeviceDialog</name>
    <message>
        <source>Device Details</source>
        <translation>Gerätedaten</translation>
    </message>
    <message>
        <source>Disk Space Checking</source>
        <translation>Speicherplatzprüfung</translation>
    </message>
    <message>
        <source>Reboot Schedule</source>
        <translation>Neustartplan</translation>
    </message>
    <message>
        <source>Enable Alarm</source>
        <translation>Alarm aktivieren</translation>
    </message>
    <message>
        <source>DeviceName:</source>
        <translation>Gerätename:</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>No Notification</source>
        <translation>Keine Benachrichtigung</translation>
    </message>
    <message>
        <source>Notify If Disk Space Reaches</source>
        <translation>Benachrichtigen, wenn der Speicher erreicht</translation>
    </message>
    <message>
        <source>Notify If Disk Space Has Less than</source>
        <translation>Benachrichtigen bei weniger als</translation>
    </message>
    <message>
        <source>mb free</source>
        <translation>MB frei</translation>
    </message>
    <message>
        <source>gb free</source>
        <translation>GB frei</translation>
    </message>
    <message>
        <source>Drive Share Path:</source>
        <translation>Freigabepfad:</translation>
    </message>
    <message>
        <source>Rebootable</source>
        <translation>Neustart erlaubt</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>No maintenance window</source>
        <translation>Kein Wartungsfenster</translation>
    </message>
    <message>
        <source>Maintenance until:</source>
        <translation>Wartung bis:</translation>
    </message>
    <message>
        <source>Via:</source>
        <translation>Über:</translation>
    </message>
    <message>
        <source>Maintenance:</source>
        <translation>Wartung:</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keines)</translation>
    </message>
</context>
<context>
    <name>tally::DeviceEditorWindow</name>
    <message>
        <source>Device Editor</source>
        <translation>Geräteliste</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Add Device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Add Gap</source>
        <translation>Lücke hinzufügen</translation>
    </message>
    <message>
        <source>Delete Device</source>
        <translation>Gerät löschen</translation>
    </message>
    <message>
        <source>Edit Device</source>
        <translation>Gerät bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>tally::EventLogWindow</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Event Log</source>
        <translation>Ereignisprotokoll</translation>
    </message>
</context>
<context>
    <name>tally::HistoryExport</name>
    <message>
        <source>Export History</source>
        <translation>Verlauf exportieren</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
</context>
<context>
    <name>tally::MainWindow</name>
    <message>
        <source>&amp;Reset Tally Lamp v2.11</source>
        <translation>Tally Lamp v2.11 &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Check Now</source>
        <translation>&amp;Jetzt prüfen</translation>
    </message>
    <message>
        <source>&amp;Edit Devices...</source>
        <translation>&amp;Geräte bearbeiten...</translation>
    </message>
    <message>
        <source>Re&amp;boot Devices...</source>
        <translation>Geräte &amp;neu starten...</translation>
    </message>
    <message>
        <source>&amp;Print Current Device Status</source>
        <translation>Aktuellen Gerätestatus &amp;drucken</translation>
    </message>
    <message>
        <source>Export H&amp;istory...</source>
        <translation>Verlauf e&amp;xportieren...</translation>
    </message>
    <message>
        <source>&amp;SideBar</source>
        <translation>&amp;Leiste</translation>
    </message>
    <message>
        <source>&amp;Lock SideBar</source>
        <translation>Leiste &amp;sperren</translation>
    </message>
    <message>
        <source>&amp;Horizontal SideBar</source>
        <translation>&amp;Waagerechte Leiste</translation>
    </message>
    <message>
        <source>&amp;Vertical SideBar</source>
        <translation>S&amp;enkrechte Leiste</translation>
    </message>
    <message>
        <source>S&amp;uspend Alarms</source>
        <translation>Alarme &amp;aussetzen</translation>
    </message>
    <message>
        <source>Se&amp;ttings...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Save Settin&amp;gs</source>
        <translation>Einstellungen &amp;speichern</translation>
    </message>
    <message>
        <source>View &amp;Log...</source>
        <translation>&amp;Protokoll anzeigen...</translation>
    </message>
    <message>
        <source>&amp;Help...</source>
        <translation>&amp;Hilfe...</translation>
    </message>
    <message>
        <source>&amp;On-Line Help...</source>
        <translation>&amp;Online-Hilfe...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>&amp;Version History...</source>
        <translation>&amp;Versionsgeschichte...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>tally::NewReleaseWindow</name>
    <message>
        <source>New Release</source>
        <translation>Neue Version</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>- Go to Download Page -</source>
        <translation>- Zur Download-Seite -</translation>
    </message>
</context>
<context>
    <name>tally::NotificationWindow</name>
    <message>
        <source>Notification</source>
        <translation>Benachrichtigung</translation>
    </message>
    <message>
        <source>Sending Notification</source>
        <translation>Benachrichtigung wird gesendet</translation>
    </message>
</context>
<context>
    <name>tally::RebootDialog</name>
    <message>
        <source>Reboot Devices</source>
        <translation>Geräte neu starten</translation>
    </message>
    <message>
        <source>Select &amp;ALL</source>
        <translation>A&amp;LLE auswählen</translation>
    </message>
    <message>
        <source>Select &amp;NONE</source>
        <translation>&amp;KEINE auswählen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Reboot</source>
        <translation>&amp;Neu starten</translation>
    </message>
</context>
<context>
    <name>tally::SettingsDialog</name>
    <message>
        <source>History File</source>
        <translation>Verlaufsdatei</translation>
    </message>
    <message>
        <source>&amp;Move To...</source>
        <translation>&amp;Verschieben nach...</translation>
    </message>
    <message>
        <source>History files (*.sqlite)</source>
        <translation>Verlaufsdateien (*.sqlite)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Ping Interval</source>
        <translation>Ping-Intervall</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <source>Use ; to send to multiple recipients</source>
        <translation>Mehrere Empfänger mit ; trennen</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>or Signup</source>
        <translation>oder registrieren</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Consecutive failures before sending SMS:</source>
        <translation>Aufeinanderfolgende Ausfälle vor dem SMS-Versand:</translation>
    </message>
    <message>
        <source>Example Tel: +44xxx xxxxxx
Use ; to send to multiple recipients</source>
        <translation>Beispiel Tel.: +49xxx xxxxxx
Mehrere Empfänger mit ; trennen</translation>
    </message>
    <message>
        <source> Skin Browser </source>
        <translation> Designauswahl </translation>
    </message>
    <message>
        <source>Preview </source>
        <translation>Vorschau </translation>
    </message>
    <message>
        <source>Download More</source>
        <translation>Weitere herunterladen</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>1 ping</source>
        <translation>1 Ping</translation>
    </message>
    <message>
        <source>%1 pings</source>
        <translation>%1 Pings</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Set &amp;Defaults</source>
        <translation>&amp;Standardwerte</translation>
    </message>
</context>
<context>
    <name>tally::ToolbarWindow</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
</context>
<context>
    <name>tally::VersionHistoryWindow</name>
    <message>
        <source>Version History</source>
        <translation>Versionsgeschichte</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
