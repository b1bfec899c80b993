import { render } from 'preact';
import { AppRoot } from './components/AppRoot';
import './styles.css';

render(<AppRoot />, document.getElementById('root') as HTMLElement);
