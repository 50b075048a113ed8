import QtQuick
import Orvalo

// The product's mark: a soft violet blob with a glossy highlight and its
// shadow.
LogoMarkImage {
    property real size: 128
    width: size
    height: size
    light: Theme.logoLight
    middle: Theme.logoMiddle
    dark: Theme.logoDark
    gloss: Theme.logoGloss
    shadow: Theme.logoShadow
}
