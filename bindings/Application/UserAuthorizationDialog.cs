// UserAuthorizationDialog: the engine's own dialog that asks the user whether the game may use
// the web camera or the microphone. While a request waits the engine gives this behaviour alone
// the GUI's events; Allow grants what was asked, Deny grants nothing, and either answers the
// request, whose waiting coroutine then goes on.
namespace KorvaEngine
{
    internal class UserAuthorizationDialog : MonoBehaviour
    {
        internal const float kWidth = 320;
        internal const float kHeight = 120;
        const float kButtonWidth = 90;
        const float kButtonHeight = 24;
        const float kInset = 10;

        // Centred on the screen.
        internal static Rect DialogRect(float screenWidth, float screenHeight)
        {
            return new Rect((screenWidth - kWidth) * 0.5f, (screenHeight - kHeight) * 0.5f, kWidth, kHeight);
        }

        internal static Rect AllowRect(Rect dialog)
        {
            return new Rect(dialog.x + dialog.width - kInset - kButtonWidth, dialog.y + dialog.height - kInset - kButtonHeight, kButtonWidth, kButtonHeight);
        }

        internal static Rect DenyRect(Rect dialog)
        {
            Rect allow = AllowRect(dialog);
            return new Rect(allow.x - kInset - kButtonWidth, allow.y, kButtonWidth, kButtonHeight);
        }

        internal static string Question(UserAuthorization mode)
        {
            bool camera = (mode & UserAuthorization.WebCam) != 0;
            bool microphone = (mode & UserAuthorization.Microphone) != 0;
            string what = camera && microphone ? "your web camera and microphone" : camera ? "your web camera" : microphone ? "your microphone" : "this computer's devices";
            return "This game asks to use " + what + ". Allow it?";
        }

        void OnGUI()
        {
            Rect dialog = DialogRect(Screen.width, Screen.height);
            GUISkin current = GUI.skin;
            if (current != null)
                GUI.Label(dialog, GUIContent.none, current.box);
            GUI.Label(new Rect(dialog.x + kInset, dialog.y + kInset, dialog.width - 2 * kInset, dialog.height - 3 * kInset - kButtonHeight), Question(Application.GetUserAuthorizationRequestMode()));
            if (GUI.Button(DenyRect(dialog), "Deny"))
                Application.ReplyToUserAuthorizationRequest(false);
            if (GUI.Button(AllowRect(dialog), "Allow"))
                Application.ReplyToUserAuthorizationRequest(true);
        }
    }
}
