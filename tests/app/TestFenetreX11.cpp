// La fenêtre sous un vrai serveur X (Xvfb) : elle s'ouvre, le serveur porte sa légende,
// et la demande de fermeture du gestionnaire de fenêtres termine la boucle avec le code 0.
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Essais.h"
#include "app/Demarrage.h"
#include "app/TraductionsFrancaises.h"
#include "app/Unit1.h"

using namespace essais;

namespace {

// Returns the xcb connection Qt itself uses, or null when the application is not on the X11
// platform. Every helper below sends its requests over this same connection.
xcb_connection_t* ConnexionX() {
    auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return X11 != nullptr ? X11->connection() : nullptr;
}

// Interns the atom with only_if_exists set to 0, so the server creates it if needed. The reply is
// a blocking round trip freed by std::free through the unique_ptr. A failed request yields
// XCB_ATOM_NONE.
xcb_atom_t Atome(xcb_connection_t* Connexion, const char* Nom) {
    const xcb_intern_atom_cookie_t Demande =
        xcb_intern_atom(Connexion, 0, static_cast<uint16_t>(std::strlen(Nom)), Nom);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reponse(
        xcb_intern_atom_reply(Connexion, Demande, nullptr), &std::free);
    return Reponse ? Reponse->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// La légende telle que le serveur X la tient, pour le gestionnaire de fenêtres et la barre des
// tâches.
QString LegendeSurLeServeur(xcb_window_t Fenetre) {
    xcb_connection_t* Connexion = ConnexionX();
    // Asks for at most 1024 32-bit units (4096 bytes) of _NET_WM_NAME of type UTF8_STRING, so a
    // longer caption would come back cut.
    const xcb_get_property_cookie_t Demande =
        xcb_get_property(Connexion, 0, Fenetre, Atome(Connexion, "_NET_WM_NAME"),
                         Atome(Connexion, "UTF8_STRING"), 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reponse(
        xcb_get_property_reply(Connexion, Demande, nullptr), &std::free);
    // A failed request gives an empty string; the QTRY_COMPARE caller keeps polling until the
    // expected caption appears or it times out.
    if (!Reponse) return {};
    // For 8-bit data the value length is a byte count, so it passes straight to fromUtf8.
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(Reponse.get())),
                             xcb_get_property_value_length(Reponse.get()));
}

// Côtés des images de l'icône que le serveur X tient pour la fenêtre (_NET_WM_ICON : largeur,
// hauteur, puis les pixels, image après image).
QList<int> CotesDeLIconeSurLeServeur(xcb_window_t Fenetre) {
    xcb_connection_t* Connexion = ConnexionX();
    const xcb_get_property_cookie_t Demande = xcb_get_property(
        Connexion, 0, Fenetre, Atome(Connexion, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1u << 24);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reponse(
        xcb_get_property_reply(Connexion, Demande, nullptr), &std::free);
    QList<int> Cotes;
    // Only 32-bit data is walked; an absent property or another format yields an empty list.
    if (!Reponse || Reponse->format != 32) return Cotes;
    const auto* Valeurs = static_cast<const std::uint32_t*>(xcb_get_property_value(Reponse.get()));
    // The value length is in bytes, so dividing by 4 gives the number of 32-bit words.
    const std::size_t Nombre =
        static_cast<std::size_t>(xcb_get_property_value_length(Reponse.get())) / 4;
    for (std::size_t I = 0; I + 2 <= Nombre;) {
        const std::uint32_t Largeur = Valeurs[I], Hauteur = Valeurs[I + 1];
        // A non-square header ends the walk, so only the square images met before it are listed.
        if (Largeur != Hauteur) break;
        Cotes.append(static_cast<int>(Largeur));
        // The width is widened to size_t before the multiply, so the product is computed in size_t
        // rather than 32-bit arithmetic.
        I += 2 + std::size_t{Largeur} * Hauteur;
    }
    return Cotes;
}

// Ce qu'envoie le bouton de fermeture d'un gestionnaire de fenêtres.
void DemanderFermeture(xcb_window_t Fenetre) {
    xcb_connection_t* Connexion = ConnexionX();
    // Value-initialised, so every field not set below goes out as zero.
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Fenetre;
    // This is the ICCCM form of a close request: type WM_PROTOCOLS, first data word
    // WM_DELETE_WINDOW, second a timestamp.
    Message.type = Atome(Connexion, "WM_PROTOCOLS");
    Message.data.data32[0] = Atome(Connexion, "WM_DELETE_WINDOW");
    Message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent straight to the window with an empty event mask, so it goes to the client that created
    // the window. The flush pushes the request out without waiting for any reply.
    xcb_send_event(Connexion, 0, Fenetre, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&Message));
    xcb_flush(Connexion);
}

}  // namespace

class TestFenetreX11 : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every helper depends on the xcb platform and its native connection; without them they would
    // query a null connection.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_qs);
        QVERIFY(ConnexionX() != nullptr);
    }

    void ouvertureLegendeEtFermeture() {
        TForm1 Fenetre;
        // Form1 points at the local window, and the last check shows it still does after the
        // close.
        Form1 = &Fenetre;
        Fenetre.show();
        // Exposure ensures winId names a mapped native window before the server is queried.
        QVERIFY(QTest::qWaitForWindowExposed(&Fenetre));
        const auto Id = static_cast<xcb_window_t>(Fenetre.winId());
        QTRY_COMPARE(LegendeSurLeServeur(Id), u"Clicharbre 2.0 — catalogue de photos"_qs);
        // Le jeu d'icônes entier, 256 pixels compris, atteint le serveur.
        const QList<int> Cotes = CotesDeLIconeSurLeServeur(Id);
        // The message names the missing side when a size is absent.
        for (const int Cote : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY2(Cotes.contains(Cote), qPrintable(QString::number(Cote)));

        // Queued with a zero delay so it fires only once exec below is running. exec returning 0
        // shows the close request alone ended the loop with code 0.
        QTimer::singleShot(0, &Fenetre, [Id] { DemanderFermeture(Id); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!Fenetre.isVisible());
        QVERIFY(Form1 == &Fenetre);
    }

    void fermetureEnCoursDeParcours() {
        FenetreEssai E;
        QVERIFY(E.Montrer(FenetreEssai::Attente::Exposee));
        const auto Id = static_cast<xcb_window_t>(E.Fenetre->winId());
        QVERIFY(E.LancerRetenu());

        // The same close request as above, but sent while E.LancerRetenu() holds a walk running.
        // The checks then show the walk stopped, no override cursor is left and no message was
        // produced.
        QTimer::singleShot(0, E.Fenetre.get(), [Id] { DemanderFermeture(Id); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(E.Etat->ArreteParLeMoteur.load());
        QVERIFY(!E.Fenetre->ParcoursEnCours());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(E.T.Messages.isEmpty());
    }
};

int main(int argc, char** argv) {
    // The QApplication must exist before PreparerApplication and qExec, since the helpers reach
    // the connection through qApp.
    QApplication Application(argc, argv);
    TraductionsFrancaises Traducteur;
    PreparerApplication(Application, Traducteur);
    TestFenetreX11 Suite;
    return QTest::qExec(&Suite, argc, argv);
}

#include "TestFenetreX11.moc"
