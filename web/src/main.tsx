import './app.css';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { markOpening } from './pdf/openingMarks';

markOpening('script-start');

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');
createRoot(root).render(<App />);
