import { hydrate, render } from 'preact';
import { AppRoot } from './components/AppRoot';
import './styles.css';

// A built page arrives with the lock screen drawn from markup; Preact takes that markup over.
const root = document.getElementById('root') as HTMLElement;
(root.firstElementChild === null ? render : hydrate)(<AppRoot />, root);
